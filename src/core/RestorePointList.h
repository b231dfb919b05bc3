#pragma once

#include "core/RecordList.h"
#include "core/RestorePointData.h"

namespace tenmori {

class RestorePointList : public RecordList<RestorePointData> {
public:
    // Appends a copy; 9005 for null (not logged), 9004 logged.
    int addRestorePointData(const RestorePointData* point);
    RestorePointData* getRestorePointData(int index) const { return getItem(index); }
    void clear() { clearItems(); }
};

}  // namespace tenmori
