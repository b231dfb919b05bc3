#pragma once

#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The CSV columns the service offers.
class MyNumberEmployeeCsvList : public RecordList<MyNumberEmployeeCsvItemData> {
public:
    // Appends a copy of `item`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberEmployeeCsvItemData(const MyNumberEmployeeCsvItemData* item);
    // The column at `index`; null outside 0..getCount()-1.
    MyNumberEmployeeCsvItemData* getMyNumberEmployeeCsvItemData(int index) const { return getItem(index); }
};

}  // namespace tenmori
