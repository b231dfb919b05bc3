#pragma once

#include <string>
#include <vector>

namespace tenmori {

class SyncFolderSettingData;

// One member of a sync folder as the screens carry it between the member
// list, the member-entry screens and the rows.
struct SyncFolderMember {
    // The member's identity: duplicates are told apart by it.
    std::string accountId;
    std::string loginId;
    std::string email;
    // "1" for a member added in the current creation or change; "" for the
    // folder's owner and for members the folder already has.
    std::string addState;
    // A member the folder already had when the change screen opened.
    bool existingInList = false;

    bool isAdded() const { return !addState.empty(); }
};

using SyncFolderMemberList = std::vector<SyncFolderMember>;

// A sync folder has at most this many members, its owner included.
inline constexpr size_t kMaxSyncFolderMembers = 5000;

// The "1" of a member added in the current edit.
inline constexpr const char* kAddStateAdded = "1";

// Whether a member of that account id is in the list.
bool containsAccount(const SyncFolderMemberList& members, const std::string& accountId);

// Appends each member whose account is not yet listed, in order; the
// number appended.
size_t appendNewMembers(SyncFolderMemberList* members, const SyncFolderMemberList& added);

// Removes the first member of each account in `removed`.
void removeMembers(SyncFolderMemberList* members, const SyncFolderMemberList& removed);

// The members of a folder's settings, in their order, as members it has.
SyncFolderMemberList existingMembersOf(const SyncFolderSettingData& setting);

}  // namespace tenmori
