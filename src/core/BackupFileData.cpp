#include "core/BackupFileData.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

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

void BackupFileData::setTexts(const std::array<std::string_view, kTextFields>& values) noexcept {
    // The new buffer is made in full before the old one goes: a value may
    // be one of this entry's own texts.
    const std::string_view path = values[kFilePath];
    try {
        // Where each text goes: into the path's bytes when it is their end,
        // else behind what is there; then the buffer, in one piece.
        std::array<uint32_t, kTextFields> at{};
        size_t bytes = path.size() + 1;
        for (size_t field = 0; field < kTextFields; ++field) {
            const std::string_view value = values[field];
            if (field == kFilePath) continue;
            if (value.size() <= path.size() && path.substr(path.size() - value.size()) == value) {
                at[field] = static_cast<uint32_t>(path.size() - value.size());
            } else {
                at[field] = static_cast<uint32_t>(bytes);
                bytes += value.size() + 1;
            }
        }
        // The texts behind the path come in the order of their offsets.
        std::string packed;
        packed.reserve(bytes - 1);
        packed.append(path);
        for (size_t field = 0; field < kTextFields; ++field) {
            if (field == kFilePath || at[field] < path.size() + 1) continue;
            packed.push_back('\0');
            packed.append(values[field]);
        }
        texts_.swap(packed);
        at_ = at;
    } catch (const std::exception&) {
        // Out of memory (or a text beyond what a buffer can hold): unchanged.
    }
}

void BackupFileData::setText(TextField field, const char* value) noexcept {
    std::array<std::string_view, kTextFields> values;
    for (size_t f = 0; f < kTextFields; ++f) values[f] = text(static_cast<TextField>(f));
    values[field] = value != nullptr ? std::string_view(value) : std::string_view();
    setTexts(values);
}

void BackupFileData::setScannedPath(std::string_view path, size_t nameOffset, size_t relativeOffset) {
    nameOffset = std::min(nameOffset, path.size());
    relativeOffset = std::min(relativeOffset, path.size());
    std::array<std::string_view, kTextFields> values;
    values[kFilePath] = path;
    values[kFileName] = path.substr(nameOffset);
    values[kFileRelativePath] = path.substr(relativeOffset);
    values[kBackupRelativePath] = values[kFileRelativePath];
    setTexts(values);
}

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

int BackupFileData::copy(const BackupFileData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    try {
        texts_ = source->texts_;
        at_ = source->at_;
    } catch (const std::bad_alloc&) {
        // As a text field keeps its old value when memory runs out.
    }
    fileSize_ = source->fileSize_;
    folderFlg_ = source->folderFlg_;
    atime_ = source->atime_;
    mtime_ = source->mtime_;
    hiddenFlg_ = source->hiddenFlg_;
    targetFlg_ = source->targetFlg_;
    status_ = source->status_;
    setErrorReason(source->errorReason_);
    noAuthority_ = source->noAuthority_;
    detailFilePos_ = source->detailFilePos_;
    skipReason_ = source->skipReason_;
    return kOk;
}

}  // namespace tenmori
