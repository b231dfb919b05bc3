/*
 * Appends copies of members through addLogged and hands its result code back unchanged.
 */
#include "core/SyncFolderMemberIdList.h"

namespace tenmori {

int SyncFolderMemberIdList::addSyncFolderMemberIdData(const SyncFolderMemberIdData* member) {
    return addLogged(member, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
