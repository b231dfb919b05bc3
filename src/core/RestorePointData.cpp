/*
 * Copies a restore point by its date, with an unset source date counting as empty.
 */
#include "core/RestorePointData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int RestorePointData::copy(const RestorePointData* source) {
    if (source == nullptr) return kErrBadArgument;
    targetDate_.copyFrom(source->targetDate_);
    return kOk;
}

}  // namespace tenmori
