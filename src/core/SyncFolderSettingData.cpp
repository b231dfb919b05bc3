#include "core/SyncFolderSettingData.h"

#include "core/Log.h"

namespace tenmori {

int SyncFolderSettingData::addMember(const SyncFolderMemberIdData* member) {
    return reportAddFailure(appendCopy(members_, member), TM_LOG_HERE);
}

int SyncFolderSettingData::copy(const SyncFolderSettingData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return appendCopies(members_, source->members_);
    });
}

}  // namespace tenmori
