#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One member of a sync folder.
class SyncFolderMemberIdData : public TextRecord<SyncFolderMemberIdData> {
public:
    // The value sent for the member.
    TM_TEXT_FIELD(texts_, AccountId)
    TM_TEXT_FIELD(texts_, LoginId)
    TM_TEXT_FIELD(texts_, Email)

private:
    friend TextRecord<SyncFolderMemberIdData>;
    enum class Field { AccountId, LoginId, Email, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
