/*
 * Copies a member's texts inside guardMemory; a null source counts as success and changes nothing.
 */
#include "core/SyncFolderMemberIdData.h"

namespace tenmori {

int SyncFolderMemberIdData::copy(const SyncFolderMemberIdData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
