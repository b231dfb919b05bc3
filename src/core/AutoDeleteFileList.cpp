/*
 * Adds folder and file records to the answer and merges another answer into it, with the copied
 * records going behind those already held.
 */
#include "core/AutoDeleteFileList.h"

namespace tenmori {

int AutoDeleteFileList::createFolderListData(const AutoDeleteFolderListData* folder) {
    return folders_.addLogged(folder, false, TM_LIST_SITE(__func__, nullptr, true));
}

int AutoDeleteFileList::createFileListData(const AutoDeleteFileListData* file) {
    return files_.addLogged(file, false, TM_LIST_SITE(__func__, nullptr, true));
}

int AutoDeleteFileList::copy(const AutoDeleteFileList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        // A failing folder append skips the files, but both count texts are still taken over and
        // the first failure is what the caller gets.
        int result = appendCopies(folders_, source->folders_);
        if (result == kOk) result = appendCopies(files_, source->files_);
        folderCountText_.copyFrom(source->folderCountText_);
        fileCountText_.copyFrom(source->fileCountText_);
        return result;
    });
}

}  // namespace tenmori
