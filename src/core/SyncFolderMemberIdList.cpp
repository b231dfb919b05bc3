#include "core/SyncFolderMemberIdList.h"

#include "core/Log.h"

namespace tenmori {

int SyncFolderMemberIdList::addSyncFolderMemberIdData(const SyncFolderMemberIdData* member) {
    return reportAddFailure(appendCopy(*this, member), TM_LOG_HERE);
}

}  // namespace tenmori
