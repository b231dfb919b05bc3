#pragma once

#include "core/MyNumberRequestDetailData.h"
#include "core/RecordFields.h"

namespace tenmori {

// One collection request's header and one page of its target employees. The
// step, the total (target employees on the server) and the two cancel marks
// are stored as texts and read as numbers (0 when unset or not numeric).
class MyNumberRequestDetailList : public RecordList<MyNumberRequestDetailData> {
public:
    TM_TEXT_FIELD(texts_, Title)
    TM_TEXT_FIELD(texts_, Purpose)
    TM_TEXT_FIELD(texts_, RequestStart)
    TM_TEXT_FIELD(texts_, RequestEnd)
    TM_INT32_TEXT_FIELD(texts_, RequestStep)
    TM_TEXT_FIELD(texts_, Comment)
    TM_TEXT_FIELD(texts_, CreateDate)
    TM_INT32_TEXT_FIELD(texts_, Total)
    // 1: the request was cancelled.
    TM_INT32_TEXT_FIELD(texts_, Cancel)
    TM_INT32_TEXT_FIELD(texts_, CancelPropriety)

    // Appends a copy of `target`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberRequestDetailData(const MyNumberRequestDetailData* target);
    // The target at `index`; null outside 0..getCount()-1.
    MyNumberRequestDetailData* getMyNumberRequestDetailData(int index) const { return getItem(index); }

private:
    enum class Field {
        Title,
        Purpose,
        RequestStart,
        RequestEnd,
        RequestStep,
        Comment,
        CreateDate,
        Total,
        Cancel,
        CancelPropriety,
        Count
    };
    TextFields<Field> texts_;
};

}  // namespace tenmori
