/*
 * Appends copies of warnings to the list the response inherits; the request id is held apart from
 * them.
 */
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"

namespace tenmori {

int MyNumberEmployeeTatsuzinDataCSVDownloadResponse::addMyNumberEmployeeTatsuzinDataWarningData(
    const MyNumberEmployeeTatsuzinDataWarningData* warning) {
    return addLogged(warning, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
