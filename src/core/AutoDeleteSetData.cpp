/*
 * Collects file ids for a rule and merges another rule into it: the texts are replaced while the
 * ids are added behind those held.
 */
#include "core/AutoDeleteSetData.h"

#include "core/Log.h"

namespace tenmori {

int AutoDeleteSetData::setFileId(const char* fileId) { return reportAddFailure(fileIds_.add(fileId), TM_LOG_HERE); }

int AutoDeleteSetData::copy(const AutoDeleteSetData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return fileIds_.appendFrom(source->fileIds_);
    });
}

}  // namespace tenmori
