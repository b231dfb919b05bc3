#include "core/MyNumberEmployeeList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeList::addMyNumberEmployeeListData(const MyNumberEmployeeListData* row) {
    return reportAddFailure(appendCopy(*this, row), TM_LOG_HERE);
}

}  // namespace tenmori
