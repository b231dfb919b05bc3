/*
 * Overwrites a file record's shared texts, then its own ones, inside a single guardMemory call.
 */
#include "core/AutoDeleteFileListData.h"

namespace tenmori {

int AutoDeleteFileListData::copy(const AutoDeleteFileListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        copyShared(*source);
        ownTexts_.copyFrom(source->ownTexts_);
        return kOk;
    });
}

}  // namespace tenmori
