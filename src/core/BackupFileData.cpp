#include "core/BackupFileData.h"

#include "core/ResultCodes.h"

namespace tenmori {

const char* BackupFileData::getStatusText() const {
    switch (status_) {
        case '1': return "完了";
        case '2': return "未完了";
        case '3': return "対象外";
        case '4': return "差分なし";
        case '5': return "未実行";
        default: return "";
    }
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
