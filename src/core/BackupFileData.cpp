/*
 * Keeps the six texts of a backup entry packed in one buffer, next to its plain fields. The text
 * setters end in setTexts, which has layOut choose the offsets, pack write the bytes and only then
 * gives up the old buffer. Copies and moves treat texts and plain fields apart, because the buffer
 * may lie on the heap or in a list's memory and only a heap buffer may be deleted or handed on.
 */
#include "core/BackupFileData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "core/FileData.h"
#include "core/ResultCodes.h"

namespace tenmori {

const char* BackupFileData::getStatusText() const {
    switch (status_) {
        case '1':
            return "完了";
        case '2':
            return "未完了";
        case '3':
            return "対象外";
        case '4':
            return "差分なし";
        case '5':
            return "未実行";
        default:
            return "";
    }
}

// With the path "/a/b.txt" (8 bytes) and the id "42", the id goes to offset 9, the name "b.txt"
// shares the path at offset 3, an empty text points at the path's zero byte at 8, and the size is
// 12. Offsets are narrowed to 32 bits here, so callers must reject a size above UINT32_MAX before
// using them.
size_t BackupFileData::layOut(const Texts& values, std::array<uint32_t, kTextFields>* at) {
    // Each text goes into the path's bytes when it is their end, else
    // behind what is there.
    const std::string_view path = values[kFilePath];
    size_t bytes = path.size() + 1;
    bool any = !path.empty();
    for (size_t field = 0; field < kTextFields; ++field) {
        const std::string_view value = values[field];
        if (field == kFilePath) {
            (*at)[field] = 0;
        } else if (value.size() <= path.size() && path.substr(path.size() - value.size()) == value) {
            (*at)[field] = static_cast<uint32_t>(path.size() - value.size());
        } else {
            (*at)[field] = static_cast<uint32_t>(bytes);
            bytes += value.size() + 1;
            any = true;
        }
    }
    return any ? bytes : 0;
}

void BackupFileData::pack(const Texts& values, const std::array<uint32_t, kTextFields>& at, char* buffer) {
    // The texts behind the path come in the order of their offsets.
    const std::string_view path = values[kFilePath];
    char* to = buffer;
    auto put = [&to](std::string_view text) {
        if (!text.empty()) std::memcpy(to, text.data(), text.size());
        to += text.size();
        *to++ = '\0';
    };
    put(path);
    for (size_t field = 0; field < kTextFields; ++field) {
        // An offset up to path.size() marks a text that shares the path's bytes. The others must
        // be written in the same field order as layOut counted them, or the offsets would point at
        // the wrong text.
        if (field != kFilePath && at[field] >= path.size() + 1) put(values[field]);
    }
}

void BackupFileData::setTexts(const Texts& values) noexcept {
    // The new buffer is made in full before the old one goes: a value may
    // be one of this entry's own texts.
    std::array<uint32_t, kTextFields> at{};
    const size_t bytes = layOut(values, &at);
    if (bytes > UINT32_MAX) return;  // beyond what a buffer can hold: unchanged
    char* buffer = nullptr;
    if (bytes > 0) {
        try {
            buffer = new char[bytes];
        } catch (const std::bad_alloc&) {
            return;  // out of memory: unchanged
        }
        pack(values, at, buffer);
    }
    releaseOwnTexts();
    texts_ = buffer;
    textBytes_ = static_cast<uint32_t>(bytes);
    at_ = at;
}

// A buffer from the list's memory is only let go of here: listTexts_ still points to it, so that
// the list can take it back later.
void BackupFileData::releaseOwnTexts() noexcept {
    if (ownsTexts()) delete[] texts_;
    texts_ = nullptr;
    textBytes_ = 0;
}

void BackupFileData::copyTexts(const BackupFileData& other) {
    char* buffer = nullptr;
    if (other.texts_ != nullptr) {
        // Allocated before anything is released, so a throw leaves the entry unchanged. The bytes
        // are copied as packed, which keeps the offsets of the other entry valid.
        buffer = new char[other.textBytes_];
        std::memcpy(buffer, other.texts_, other.textBytes_);
    }
    releaseOwnTexts();
    texts_ = buffer;
    textBytes_ = other.textBytes_;
    at_ = other.at_;
}

// Leaves out inListMemory_ and the listTexts_ pair, which tell how this very entry must be freed.
void BackupFileData::copyFields(const BackupFileData& other) {
    fileSize_ = other.fileSize_;
    folderFlg_ = other.folderFlg_;
    atime_ = other.atime_;
    mtime_ = other.mtime_;
    hiddenFlg_ = other.hiddenFlg_;
    targetFlg_ = other.targetFlg_;
    status_ = other.status_;
    errorReason_ = other.errorReason_;
    noAuthority_ = other.noAuthority_;
    detailFilePos_ = other.detailFilePos_;
    skipReason_ = other.skipReason_;
}

BackupFileData::BackupFileData(const BackupFileData& other) {
    copyTexts(other);
    copyFields(other);
}

BackupFileData::BackupFileData(BackupFileData&& other) { *this = std::move(other); }

BackupFileData& BackupFileData::operator=(const BackupFileData& other) {
    if (this != &other) {
        copyTexts(other);
        copyFields(other);
    }
    return *this;
}

BackupFileData& BackupFileData::operator=(BackupFileData&& other) {
    if (this == &other) return *this;
    // Only a heap buffer can change hands. Texts in a list's memory are copied instead, so a move
    // may throw std::bad_alloc.
    if (other.ownsTexts()) {
        releaseOwnTexts();
        texts_ = std::exchange(other.texts_, nullptr);
        textBytes_ = std::exchange(other.textBytes_, 0);
        at_ = other.at_;
    } else {
        copyTexts(other);
    }
    copyFields(other);
    return *this;
}

// Repacks all six texts, since a new path can end the sharing: a name "a.txt" needs bytes of its
// own once the path ends in "b.txt". To change several texts, one setTexts call saves the repeated
// packing.
void BackupFileData::setText(TextField field, const char* value) noexcept {
    Texts values;
    for (size_t f = 0; f < kTextFields; ++f) values[f] = text(static_cast<TextField>(f));
    values[field] = value != nullptr ? std::string_view(value) : std::string_view();
    setTexts(values);
}

void BackupFileData::setScannedPath(std::string_view path, size_t nameOffset, size_t relativeOffset) {
    // substr throws for a start beyond the end; a clamped offset gives an empty text instead.
    nameOffset = std::min(nameOffset, path.size());
    relativeOffset = std::min(relativeOffset, path.size());
    Texts values;
    values[kFilePath] = path;
    values[kFileName] = path.substr(nameOffset);
    values[kFileRelativePath] = path.substr(relativeOffset);
    values[kBackupRelativePath] = values[kFileRelativePath];
    setTexts(values);
}

// For "/home/u/docs/a.txt" and the prefix "/home/u/" the parent becomes "/home/u" and the result
// is 8, leaving "docs/a.txt". "/home/user2/x" gives 0, as no '/' follows the parent. A prefix "/"
// shrinks to an empty parent and gives 1 for a longer absolute path.
size_t BackupFileData::relativeOffsetOf(std::string_view path, const char* prefix) {
    std::string_view parent = prefix == nullptr ? std::string_view() : std::string_view(prefix);
    if (parent.empty()) return 0;
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    if (path.size() > parent.size() + 1 && path.substr(0, parent.size()) == parent && path[parent.size()] == '/') {
        return parent.size() + 1;
    }
    return 0;
}

void BackupFileData::setFromFileData(const FileData* file, const char* prefix) {
    if (file == nullptr) return;
    const std::string_view path = file->getFilePath();
    const std::string_view relative = path.substr(relativeOffsetOf(path, prefix));
    // The order must follow the TextField enum, as the values are matched by position only.
    setTexts({file->getFileId(), path, file->getFilePathWithNickname(), file->getFileName(), relative, relative});
    fileSize_ = file->getFileSize();
    atime_ = file->getAtime();
    mtime_ = file->getMtime();
    hiddenFlg_ = file->getHiddenFlg();
    folderFlg_ = file->getFileKind() == '1';
    targetFlg_ = false;
    status_ = 0;
    setErrorReason(0);
    noAuthority_ = file->isNoAuthority();
}

// Unlike the assignment it lets no std::bad_alloc out: the old texts then stay, the other fields
// are still copied and the result is kOk.
int BackupFileData::copy(const BackupFileData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    try {
        copyTexts(*source);
    } catch (const std::bad_alloc&) {
        // As a text field keeps its old value when memory runs out.
    }
    copyFields(*source);
    return kOk;
}

}  // namespace tenmori
