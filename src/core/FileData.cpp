/*
 * Duplicates, resets and classifies file records. copy() takes over the plain fields, appends
 * copies of the source's tags and generations and hands the parent to replaceParent, which calls
 * copy() again for that folder. The classification methods keep no result: they work it out from
 * the codes, flags, path and extension at each call. A field added to the class has to be added to
 * copy() and clear() as well, or duplicates lose it and a reset leaves it behind.
 */
#include "core/FileData.h"

#include <cstring>
#include <string_view>

#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {

namespace {

constexpr std::string_view kAutobackupFolderMark = "//自動バックアップフォルダ";
constexpr std::string_view kSecurityFolderMark = "//セキュリティフォルダ";
// Begins with kSecurityFolderMark, so a path that contains this mark contains that one too.
constexpr std::string_view kManualbackupFolderMark = "//セキュリティフォルダ/【手動バックアップ】";
// Longer extensions are never Office extensions.
constexpr size_t kMaxOfficeExtensionBytes = 256;

// A byte search that matches anywhere in the text, not just at its start. `text` must not be null,
// because string_view measures its length.
bool contains(const char* text, std::string_view part) {
    return std::string_view(text).find(part) != std::string_view::npos;
}

// Whether the extension, lower-cased, is one of the two given texts.
bool extensionIs(const char* extension, std::string_view first, std::string_view second) {
    const size_t length = std::strlen(extension);
    // Must come before the conversion, since the buffer has room for 256 bytes and a terminator.
    // An empty extension matches nothing.
    if (length == 0 || length > kMaxOfficeExtensionBytes) return false;
    char lower[kMaxOfficeExtensionBytes + 1] = {};
    convToLowerStr(lower, extension);
    const std::string_view value(lower, length);
    return value == first || value == second;
}

}  // namespace

FileData::FileData() = default;
FileData::~FileData() = default;

// The list reports its own failures under the name given in TM_LIST_SITE, so callers such as
// copy() only pass the code on.
int FileData::addTagData(const TagData* tag) {
    return tags_.addLogged(tag, false, TM_LIST_SITE("addTagData", nullptr, false));
}

int FileData::addGenerationData(const GenerationData* generation) {
    return generations_.addLogged(generation, false, TM_LIST_SITE("addGenerationData", nullptr, false));
}

void FileData::setParentFileData(const FileData* folder) { (void)replaceParent(folder); }

int FileData::replaceParent(const FileData* folder) {
    if (folder == nullptr) {
        parent_.reset();
        return kOk;
    }
    try {
        // Copy first: the folder may be this record's own parent copy.
        auto fresh = std::make_unique<FileData>();
        const int rc = fresh->copy(folder);
        // The new copy is kept even when rc reports a failure, so a parent can be present with
        // some of its tags or generations missing. setParentFileData drops that code.
        parent_ = std::move(fresh);
        return rc;
    } catch (const std::bad_alloc&) {
        // When memory runs out the record ends up with no parent, not with the previous one, which
        // would describe another folder.
        parent_.reset();
        return kErrNoMemory;
    }
}

int FileData::copy(const FileData* source) {
    if (source == nullptr) return kOk;
    // The loops further down would walk the lists while appending to them, so a self-copy goes
    // through a snapshot. A record with 2 tags holds 4 afterwards.
    if (source == this) {
        // Copying into itself appends its own tags and generations once.
        FileData snapshot;
        int rc = snapshot.copy(this);
        if (rc != kOk) return rc;
        return copy(&snapshot);
    }
    fileKind_ = source->fileKind_;
    accountId_.copyFrom(source->accountId_);
    fileId_.copyFrom(source->fileId_);
    filePath_.copyFrom(source->filePath_);
    fileIdPath_.copyFrom(source->fileIdPath_);
    filePathWithNickname_.copyFrom(source->filePathWithNickname_);
    fileType_ = source->fileType_;
    folderFlg_ = source->folderFlg_;
    fileName_.copyFrom(source->fileName_);
    saveTime_.copyFrom(source->saveTime_);
    modifiedTime_.copyFrom(source->modifiedTime_);
    fileSize_ = source->fileSize_;
    extension_.copyFrom(source->extension_);
    thumbUrl_.copyFrom(source->thumbUrl_);
    previewUrl_.copyFrom(source->previewUrl_);
    shareStatus_ = source->shareStatus_;
    atime_ = source->atime_;
    mtime_ = source->mtime_;
    hiddenFlg_ = source->hiddenFlg_;
    // Keeps the first failure while the copy goes on, so a result other than kOk means that list
    // items, here or in the parent, are missing and not that the later fields were skipped.
    int result = kOk;
    for (const auto& tag : source->tags_) {
        const int rc = addTagData(tag.get());
        if (rc != kOk && result == kOk) result = rc;
    }
    noAuthority_ = source->noAuthority_;
    nickname_.copyFrom(source->nickname_);
    loginId_.copyFrom(source->loginId_);
    parentFileType_ = source->parentFileType_;
    storageSubFolder_ = source->storageSubFolder_;
    viewOnly_ = source->viewOnly_;
    autoDelete_ = source->autoDelete_;
    filePlacementLimit_ = source->filePlacementLimit_;
    autoDeletePropriety_ = source->autoDeletePropriety_;
    exclusion_ = source->exclusion_;
    officeSupportFile_ = source->officeSupportFile_;
    previewSupportFile_ = source->previewSupportFile_;
    manualbackupfolder_ = source->manualbackupfolder_;
    downloadFilePath_.copyFrom(source->downloadFilePath_);
    virtualManualbackupfolder_ = source->virtualManualbackupfolder_;
    virtualAutobackupfolder_ = source->virtualAutobackupfolder_;
    {
        // Recurses up the chain of parents and ends at a record that has none. A source without a
        // parent removes the one held here.
        const int rc = replaceParent(source->parent_.get());
        if (rc != kOk && result == kOk) result = rc;
    }
    saveFilePath_.copyFrom(source->saveFilePath_);
    storageFolder_ = source->storageFolder_;
    autoDeleteDate_.copyFrom(source->autoDeleteDate_);
    syncConfiguration_ = source->syncConfiguration_;
    countStartDateSet_ = source->countStartDateSet_;
    countStartDate_.copyFrom(source->countStartDate_);
    autoDeleteDays_ = source->autoDeleteDays_;
    autoDeleteState_ = source->autoDeleteState_;
    attachment_ = source->attachment_;
    for (const auto& generation : source->generations_) {
        const int rc = addGenerationData(generation.get());
        if (rc != kOk && result == kOk) result = rc;
    }
    return result;
}

void FileData::clear() {
    fileKind_ = 0;
    accountId_.reset();
    fileId_.reset();
    filePath_.reset();
    fileIdPath_.reset();
    filePathWithNickname_.reset();
    fileType_ = 0;
    folderFlg_ = 0;
    fileName_.reset();
    saveTime_.reset();
    modifiedTime_.reset();
    fileSize_ = 0;
    extension_.reset();
    thumbUrl_.reset();
    previewUrl_.reset();
    shareStatus_ = 0;
    atime_ = 0;
    mtime_ = 0;
    hiddenFlg_ = false;
    tags_.clearItems();
    noAuthority_ = false;
    nickname_.reset();
    loginId_.reset();
    parentFileType_ = 0;
    storageSubFolder_ = 0;
    viewOnly_ = false;
    autoDelete_ = false;
    filePlacementLimit_ = false;
    autoDeletePropriety_ = false;
    exclusion_ = false;
    officeSupportFile_ = false;
    previewSupportFile_ = false;
    manualbackupfolder_ = false;
    downloadFilePath_.reset();
    virtualManualbackupfolder_ = false;
    virtualAutobackupfolder_ = false;
    parent_.reset();
    saveFilePath_.reset();
    storageFolder_ = 0;
    autoDeleteDate_.reset();
    syncConfiguration_ = 0;
    countStartDateSet_ = false;
    countStartDate_.reset();
    autoDeleteDays_ = 0;
    autoDeleteState_ = 0;
    attachment_ = false;
    generations_.clearItems();
}

bool FileData::isSecuritySpace() const {
    // A code or flag decides first, and then only the automatic-backup mark speaks against it:
    // type '3' with "//自動バックアップフォルダ/a" gives false, with another path true. Without such a code or
    // flag the path has to contain the security folder's mark.
    if (fileType_ == '3' || fileType_ == '8' || storageSubFolder_ == '4' || virtualManualbackupfolder_ ||
        virtualAutobackupfolder_) {
        return !contains(filePath_.get(), kAutobackupFolderMark);
    }
    return contains(filePath_.get(), kSecurityFolderMark);
}

bool FileData::isInManualbackupfolder() const {
    if (virtualManualbackupfolder_) return true;
    return contains(filePath_.get(), kManualbackupFolderMark);
}

bool FileData::isWordFile() const { return extensionIs(extension_.get(), "doc", "docx"); }
bool FileData::isExcelFile() const { return extensionIs(extension_.get(), "xls", "xlsx"); }
bool FileData::isPowerPointFile() const { return extensionIs(extension_.get(), "ppt", "pptx"); }
bool FileData::isOfficeFile() const { return isWordFile() || isExcelFile() || isPowerPointFile(); }

}  // namespace tenmori
