/*
 * Replaces a slot's record by building the copy aside and moving it in only once it is complete.
 */
#include "ui/RecordCopy.h"

#include <new>

#include "core/FileData.h"
#include "core/ResultCodes.h"

namespace tenmori {

int copyRecordInto(std::unique_ptr<FileData>* slot, const FileData* file) {
    // Emptied first, so a failure below leaves null, not the previous record.
    slot->reset();
    if (file == nullptr) {
        return 0;
    }
    try {
        auto copy = std::make_unique<FileData>();
        const int rc = copy->copy(file);
        if (rc != 0) {
            return rc;
        }
        *slot = std::move(copy);
        return 0;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori
