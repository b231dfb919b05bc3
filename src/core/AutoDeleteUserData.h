#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One recipient of the auto-delete mail notice.
class AutoDeleteUserData {
public:
    TM_TEXT_FIELD(texts_, UserName)
    TM_TEXT_FIELD(texts_, Email)

    // Copies both texts; a null source is ignored. 0 or 9004.
    int copy(const AutoDeleteUserData* source);

private:
    enum class Field { UserName, Email, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
