/*
 * Appends members and copies a folder's texts and members; copy() does not empty the target's
 * member list, so existing members stay in front.
 */
#include "core/SyncFolderSettingData.h"

namespace tenmori {

int SyncFolderSettingData::addMember(const SyncFolderMemberIdData* member) {
    return members_.addLogged(member, false, TM_LIST_SITE(__func__, nullptr, true));
}

int SyncFolderSettingData::copy(const SyncFolderSettingData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return appendCopies(members_, source->members_);
    });
}

}  // namespace tenmori
