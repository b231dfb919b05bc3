/*
 * Copies a sync folder record member by member. A member added to the class has to be named here
 * too.
 */
#include "core/SyncFolderData.h"

namespace tenmori {

void SyncFolderData::copy(const SyncFolderData* source) {
    // Null leaves this record as it was, and a copy onto itself ends before any text is touched.
    if (source == nullptr || source == this) return;
    fileId_.copyFrom(source->fileId_);
    filePath_.copyFrom(source->filePath_);
    fileIdPath_.copyFrom(source->fileIdPath_);
    fileType_ = source->fileType_;
    parentFileType_ = source->parentFileType_;
    storageSubFolder_ = source->storageSubFolder_;
    storageFolder_ = source->storageFolder_;
    folderName_.copyFrom(source->folderName_);
    createDate_.copyFrom(source->createDate_);
    updateDate_.copyFrom(source->updateDate_);
    thumbUrl_.copyFrom(source->thumbUrl_);
    syncConfiguration_ = source->syncConfiguration_;
}

}  // namespace tenmori
