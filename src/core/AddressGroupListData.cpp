/*
 * Copies one group's texts under guardMemory; a null source changes nothing and returns kOk.
 */
#include "core/AddressGroupListData.h"

namespace tenmori {

int AddressGroupListData::copy(const AddressGroupListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
