/*
 * Copies and resets one record of two texts and a size.
 */
#include "core/GenerationData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int GenerationData::copy(const GenerationData* source) {
    if (source == nullptr) return kErrBadArgument;
    targetDate_.copyFrom(source->targetDate_);
    generationNumber_.copyFrom(source->generationNumber_);
    fileSize_ = source->fileSize_;
    return kOk;
}

// Takes the defaults from the class, so a new field needs no line here, unlike in copy().
void GenerationData::clear() { *this = GenerationData(); }

}  // namespace tenmori
