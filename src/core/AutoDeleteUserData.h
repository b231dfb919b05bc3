#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One recipient of the auto-delete mail notice.
class AutoDeleteUserData : public TextRecord<AutoDeleteUserData> {
public:
    TM_TEXT_FIELD(texts_, UserName)
    TM_TEXT_FIELD(texts_, Email)

private:
    friend TextRecord<AutoDeleteUserData>;
    enum class Field { UserName, Email, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
