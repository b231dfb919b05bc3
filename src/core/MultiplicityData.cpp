/*
 * Copies the stored count unadjusted, even below 1; a null source changes nothing.
 */
#include "core/MultiplicityData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int MultiplicityData::copy(const MultiplicityData* source) {
    if (source == nullptr) return kErrBadArgument;
    multiplicity_ = source->multiplicity_;
    return kOk;
}

}  // namespace tenmori
