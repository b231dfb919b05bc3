#pragma once

#include <cstdint>

#include "core/MyNumberEmployeeImportCSVErrorData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The rows the service refused in an employee CSV import.
class MyNumberEmployeeImportCSVErrorList : public RecordList<MyNumberEmployeeImportCSVErrorData> {
public:
    // Appends a copy of `error`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberEmployeeImportCSVErrorData(const MyNumberEmployeeImportCSVErrorData* error);
    // The error at `index`; null outside 0..getCount()-1.
    MyNumberEmployeeImportCSVErrorData* getMyNumberEmployeeImportCSVErrorData(int64_t index) const {
        return getItem(index);
    }
};

}  // namespace tenmori
