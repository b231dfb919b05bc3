#include "core/MyNumberEmployeeImportCSVErrorList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeImportCSVErrorList::addMyNumberEmployeeImportCSVErrorData(
    const MyNumberEmployeeImportCSVErrorData* error) {
    return reportAddFailure(appendCopy(*this, error), TM_LOG_HERE);
}

}  // namespace tenmori
