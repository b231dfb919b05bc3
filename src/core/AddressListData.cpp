#include "core/AddressListData.h"

#include "core/Log.h"

namespace tenmori {

int AddressListData::setEmail(const char* address) { return reportAddFailure(emails_.add(address), TM_LOG_HERE); }

int AddressListData::copy(const AddressListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        int result = emails_.appendFrom(source->emails_);
        emailCountText_.copyFrom(source->emailCountText_);
        // Every group held is copied, whatever count was announced: a count
        // text that is smaller, unset or not numeric loses no group, and a
        // huge one costs nothing.
        if (result == kOk) result = groups_.copy(&source->groups_);
        return result;
    });
}

}  // namespace tenmori
