/*
 * Copies the texts of one attached file's record, not the file's contents; null changes nothing.
 */
#include "core/MyNumberFileData.h"

namespace tenmori {

int MyNumberFileData::copy(const MyNumberFileData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
