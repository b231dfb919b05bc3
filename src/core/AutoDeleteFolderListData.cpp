/*
 * Overwrites a folder record's shared texts and then its folder name, both under one guardMemory
 * call.
 */
#include "core/AutoDeleteFolderListData.h"

namespace tenmori {

int AutoDeleteFolderListData::copy(const AutoDeleteFolderListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        copyShared(*source);
        ownTexts_.copyFrom(source->ownTexts_);
        return kOk;
    });
}

}  // namespace tenmori
