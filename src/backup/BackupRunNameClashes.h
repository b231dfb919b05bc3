#pragma once

// Which entry of a backup run another entry's name clashes with: two names of
// one folder that differ only in their Unicode normal form would be one name
// on the service, so the scan lets the first go and fails the other with the
// reason "other" (its name holds no refused character). The run list keeps
// no pairing, so the
// partner is found again from the paths: the run's own list while it runs,
// the stored list of a finished run.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tenmori {

class BackupFileList;

class NameClashFinder {
public:
    // An entry (its full path) whose partner is wanted.
    void want(std::string_view path);
    bool empty() const { return folders_.empty(); }
    // Every entry of the run, in list order; the first one of a wanted
    // entry's folder whose name has the same clash key (and other bytes) is
    // its partner.
    void offer(std::string_view path);
    // The name of the entry `path` clashes with; empty when none was offered
    // (or `path` was not wanted).
    std::string_view partnerOf(std::string_view path) const;

private:
    struct Wanted {
        std::string name;
        std::string key;
        std::string partner;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // Wanted entries by their folder's path.
    std::unordered_map<std::string, std::vector<Wanted>, Hash, std::equal_to<>> folders_;
};

// The partners of the entries of `page`, a page of the stored list of the
// run `runId` of the account: for each entry that failed with the reason
// "other" (or "forbidden character", as earlier versions failed it), the
// name its own clashes with, as the run's whole stored list shows it; empty for every other entry (and for all when the
// list cannot be read). Reads the list only when the page holds such an
// entry.
std::vector<std::string> storedNameClashes(const BackupFileList& page, const char* accountId, const char* runId);

}  // namespace tenmori
