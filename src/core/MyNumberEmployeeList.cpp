#include "core/MyNumberEmployeeList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeList::addMyNumberEmployeeListData(const MyNumberEmployeeListData* row) {
    return reportAddFailure(appendCopy(*this, row), TM_LOG_HERE);
}

int MyNumberEmployeeList::copy(const MyNumberEmployeeList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        int result = appendCopies(*this, *source);
        total_.copyFrom(source->total_);
        return result;
    });
}

}  // namespace tenmori
