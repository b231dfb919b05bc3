/*
 * Collects a request's employee ids and copies whole requests; a copy adds its ids after those
 * already held.
 */
#include "core/MyNumberRequestData.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberRequestData::addEmployeeID(const char* employeeId) {
    return reportAddFailure(employeeIds_.add(employeeId), TM_LOG_HERE);
}

int MyNumberRequestData::copy(const MyNumberRequestData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return employeeIds_.appendFrom(source->employeeIds_);
    });
}

}  // namespace tenmori
