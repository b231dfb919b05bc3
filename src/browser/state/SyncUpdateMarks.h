#pragma once

#include <string>
#include <unordered_set>

// The sync folders whose updates the user has not looked at yet, read once
// for a listed page instead of once per item.
namespace tenmori::browser {

class SyncUpdateMarks {
public:
    // Reads the account's notice file into the set (an empty set without a
    // file). 0 or the read's code; the set is empty after a failure.
    int load(const char* accountId);
    bool isLoaded() const { return loaded_; }
    const std::string& accountId() const { return accountId_; }

    // Whether the id is an unseen update.
    bool isUnseen(const std::string& fileId) const { return ids_.count(fileId) != 0; }

    // The folder has been looked at: the id leaves the set and the notice
    // file (saved at once); an id that is not in the set changes nothing.
    void markSeen(const std::string& fileId);

    // The mark of a listed item, for an account whose sync-folder root is
    // known: true when the item itself is an unseen update; otherwise, when
    // the item lies inside an unseen sync folder, that folder counts as seen
    // from now on. Items outside the sync-folder area have no mark.
    bool markForItem(const char* filePath, const char* fileIdPath, const char* fileId);

private:
    bool loaded_ = false;
    std::string accountId_;
    std::unordered_set<std::string> ids_;
};

}  // namespace tenmori::browser
