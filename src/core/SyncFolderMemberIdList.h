#pragma once

#include "core/RecordFields.h"
#include "core/SyncFolderMemberIdData.h"

namespace tenmori {

// The members of the member history, from which screens pick members again.
class SyncFolderMemberIdList : public RecordList<SyncFolderMemberIdData> {
public:
    // Appends a copy of `member`: 0, 9005 for null, 9004 when memory runs out.
    int addSyncFolderMemberIdData(const SyncFolderMemberIdData* member);
    // The member at `index`; null outside 0..getCount()-1.
    SyncFolderMemberIdData* getSyncFolderMemberIdData(int index) const { return getItem(index); }
};

}  // namespace tenmori
