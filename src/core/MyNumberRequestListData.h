#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One collection request of the request list. Every text getter gives null
// until a non-empty text was set.
class MyNumberRequestListData : public TextRecord<MyNumberRequestListData> {
public:
    TM_NULLABLE_TEXT_FIELD(texts_, RequestId)
    TM_NULLABLE_TEXT_FIELD(texts_, RequestStep)
    TM_NULLABLE_TEXT_FIELD(texts_, Title)
    TM_NULLABLE_TEXT_FIELD(texts_, Purpose)
    TM_NULLABLE_TEXT_FIELD(texts_, RequestStart)
    TM_NULLABLE_TEXT_FIELD(texts_, RequestEnd)
    TM_NULLABLE_TEXT_FIELD(texts_, CreateDate)
    TM_NULLABLE_TEXT_FIELD(texts_, RegistrationCount)
    TM_NULLABLE_TEXT_FIELD(texts_, RequestCount)
    // '0' the request may be edited.
    TM_CODE_FIELD(codes_, Cancel)
    // '1' the request may be cancelled.
    TM_CODE_FIELD(codes_, CancelPropriety)

private:
    friend TextRecord<MyNumberRequestListData>;
    enum class Field {
        RequestId,
        RequestStep,
        Title,
        Purpose,
        RequestStart,
        RequestEnd,
        CreateDate,
        RegistrationCount,
        RequestCount,
        Count
    };
    enum class Code { Cancel, CancelPropriety, Count };
    TextFields<Field> texts_;
    CodeFields<Code> codes_;
};

}  // namespace tenmori
