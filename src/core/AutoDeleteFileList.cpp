#include "core/AutoDeleteFileList.h"

#include "core/Log.h"

namespace tenmori {

int AutoDeleteFileList::createFolderListData(const AutoDeleteFolderListData* folder) {
    return reportAddFailure(appendCopy(folders_, folder), TM_LOG_HERE);
}

int AutoDeleteFileList::createFileListData(const AutoDeleteFileListData* file) {
    return reportAddFailure(appendCopy(files_, file), TM_LOG_HERE);
}

int AutoDeleteFileList::copy(const AutoDeleteFileList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        int result = appendCopies(folders_, source->folders_);
        if (result == kOk) result = appendCopies(files_, source->files_);
        folderCountText_.copyFrom(source->folderCountText_);
        fileCountText_.copyFrom(source->fileCountText_);
        return result;
    });
}

}  // namespace tenmori
