#include "core/BackupFileData.h"

#include <cstring>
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

void BackupFileData::setFromFileData(const FileData* file, const char* prefix) {
    if (file == nullptr) return;
    std::string_view path = file->getFilePath();
    std::string_view relative = path;
    std::string_view parent = prefix == nullptr ? std::string_view() : std::string_view(prefix);
    if (!parent.empty()) {
        // The parent folder's own trailing separators do not count: a folder
        // backed up from directly below the root has the parent "/".
        while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
        if (path.size() > parent.size() + 1 && path.substr(0, parent.size()) == parent && path[parent.size()] == '/') {
            relative = path.substr(parent.size() + 1);
        }
    }
    fileId_.set(file->getFileId());
    filePath_.set(path);
    filePathWithNickname_.set(file->getFilePathWithNickname());
    fileName_.set(file->getFileName());
    fileSize_ = file->getFileSize();
    atime_ = file->getAtime();
    mtime_ = file->getMtime();
    hiddenFlg_ = file->getHiddenFlg();
    folderFlg_ = file->getFileKind() == '1';
    fileRelativePath_.set(relative);
    backupRelativePath_.set(relative);
    targetFlg_ = false;
    status_ = 0;
    setErrorReason(0);
    noAuthority_ = file->isNoAuthority();
}

int BackupFileData::copy(const BackupFileData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    fileId_.copyFrom(source->fileId_);
    filePath_.copyFrom(source->filePath_);
    filePathWithNickname_.copyFrom(source->filePathWithNickname_);
    fileName_.copyFrom(source->fileName_);
    fileSize_ = source->fileSize_;
    folderFlg_ = source->folderFlg_;
    atime_ = source->atime_;
    mtime_ = source->mtime_;
    hiddenFlg_ = source->hiddenFlg_;
    fileRelativePath_.copyFrom(source->fileRelativePath_);
    backupRelativePath_.copyFrom(source->backupRelativePath_);
    targetFlg_ = source->targetFlg_;
    status_ = source->status_;
    setErrorReason(source->errorReason_);
    noAuthority_ = source->noAuthority_;
    detailFilePos_ = source->detailFilePos_;
    return kOk;
}

}  // namespace tenmori
