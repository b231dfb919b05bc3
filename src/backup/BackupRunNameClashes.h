#pragma once

// Which entry of a backup run another entry's name clashes with: two names of
// one folder that differ only in their Unicode normal form would be one name
// on the service, so the scan lets the first go and fails the other with the
// reason "other" (its name holds no refused character). The run list keeps
// no pairing, so the partner is found again from the paths (NameClashFinder):
// the run's own list while it runs, the stored list of a finished run.

#include <string>
#include <vector>

#include "core/NameClashFinder.h"

namespace tenmori {

class BackupFileList;

// The partners of the entries of `page`, a page of the stored list of the
// run `runId` of the account: for each entry that failed with the reason
// "other" (or "forbidden character", as earlier versions failed it), the
// name its own clashes with, as the run's whole stored list shows it; empty
// for every other entry (and for all when the list cannot be read). Reads
// the list only when the page holds such an entry.
std::vector<std::string> storedNameClashes(const BackupFileList& page, const char* accountId, const char* runId);

}  // namespace tenmori
