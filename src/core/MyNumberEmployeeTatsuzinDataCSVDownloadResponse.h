#pragma once

#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The answer of the data check before the encrypted CSV output: the id to
// export with and the warnings.
class MyNumberEmployeeTatsuzinDataCSVDownloadResponse : public RecordList<MyNumberEmployeeTatsuzinDataWarningData> {
public:
    TM_TEXT_FIELD(texts_, RequestId)

    // Appends a copy of `warning`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberEmployeeTatsuzinDataWarningData(const MyNumberEmployeeTatsuzinDataWarningData* warning);
    // The warning at `index`; null outside 0..getCount()-1.
    MyNumberEmployeeTatsuzinDataWarningData* getMyNumberEmployeeTatsuzinDataWarningData(int index) const {
        return getItem(index);
    }

private:
    enum class Field { RequestId, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
