/*
 * Merges, removes and converts member lists, matching members by account id alone, so a changed
 * login id or e-mail address does not make a different member. Appending and removing go through a
 * hash set of ids instead of comparing every pair, which matters for lists of thousands.
 */
#include "syncfolder/SyncFolderMember.h"

#include <algorithm>
#include <unordered_set>

#include "core/SyncFolderSettingData.h"

namespace tenmori {

bool containsAccount(const SyncFolderMemberList& members, const std::string& accountId) {
    return std::any_of(members.begin(), members.end(),
                       [&](const SyncFolderMember& member) { return member.accountId == accountId; });
}

size_t appendNewMembers(SyncFolderMemberList* members, const SyncFolderMemberList& added) {
    std::unordered_set<std::string> listed;
    for (const SyncFolderMember& member : *members) listed.insert(member.accountId);
    size_t count = 0;
    for (const SyncFolderMember& member : added) {
        // insert reports false for an id already in the list or seen earlier in `added`: with a, b
        // listed and b, c, c added, one c is appended and 1 is returned.
        if (!listed.insert(member.accountId).second) continue;
        members->push_back(member);
        ++count;
    }
    return count;
}

void removeMembers(SyncFolderMemberList* members, const SyncFolderMemberList& removed) {
    // A list never holds two members of one account: the first is the only one.
    std::unordered_set<std::string> gone;
    for (const SyncFolderMember& member : removed) gone.insert(member.accountId);
    members->erase(std::remove_if(members->begin(), members->end(),
                                  [&](const SyncFolderMember& member) { return gone.erase(member.accountId) != 0; }),
                   members->end());
}

SyncFolderMemberList existingMembersOf(const SyncFolderSettingData& setting) {
    SyncFolderMemberList members;
    for (int i = 0; i < setting.getMemberCount(); ++i) {
        const SyncFolderMemberIdData* data = setting.getMember(i);
        // The empty addState makes isAdded() false, which sets these members apart from newly
        // added ones.
        SyncFolderMember member{data->getAccountId(), data->getLoginId(), data->getEmail(), "", true};
        members.push_back(std::move(member));
    }
    return members;
}

}  // namespace tenmori
