/*
 * Adds refused rows through the inherited addLogged and returns its result code to the caller.
 */
#include "core/MyNumberEmployeeImportCSVErrorList.h"

namespace tenmori {

int MyNumberEmployeeImportCSVErrorList::addMyNumberEmployeeImportCSVErrorData(
    const MyNumberEmployeeImportCSVErrorData* error) {
    return addLogged(error, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
