#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeTatsuzinDataCSVDownloadResponse::addMyNumberEmployeeTatsuzinDataWarningData(
    const MyNumberEmployeeTatsuzinDataWarningData* warning) {
    return reportAddFailure(appendCopy(*this, warning), TM_LOG_HERE);
}

}  // namespace tenmori
