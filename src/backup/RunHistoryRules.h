#pragma once

// What the backup and restore state windows share about a run history:
// the repair of entries that claim to run although no run of their id is
// active, the paging and the row colours.

#include <QColor>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tenmori {

class HistoryData;
class HistoryList;

// Answers the registry's mode for a run id ('0' when none runs).
using RunModeCheck = std::function<char(const char* runId)>;
// The run id of an entry (client autobackup id or client restore id).
using RunIdOf = std::function<const char*(const HistoryData& entry)>;

inline constexpr int kHistoryRowsPerPage = 100;

// On opening: an entry in '0' whose run is not active becomes '2' with
// reason '9'. The number of entries changed.
int repairStaleRunsOnLoad(HistoryList& history, const RunIdOf& runIdOf, const RunModeCheck& check);
// On the periodic tick: an entry in '0' whose run is not active becomes
// '2' (reason '9' when it had none) when it has no end date or has a
// reason, else '1'. The number of entries changed.
int repairStaleRunsOnTick(HistoryList& history, const RunIdOf& runIdOf, const RunModeCheck& check);

// The add date ("YYYYMMDDhhmmss") of the configured backup folder of that
// local path; null when the folder is no longer configured.
using FolderAddDateOf = std::function<const char*(const char* folderPath)>;

// Which backup history entries offer a rerun (one flag per entry): per
// source folder only its latest entry, when that run ended not completed
// ('2') or did not run ('3'), the folder is still configured and was added
// no later than that run started. A waiting, running or completed latest
// entry leaves the folder without one.
std::vector<bool> rerunCandidates(const HistoryList& history, const FolderAddDateOf& addDateOf);

// The backup runs that went to the folder `folderId` keep no destination id
// once the service no longer has that folder: a service may give the id to
// another folder later, and a run to that one takes nothing over from them.
// Under the list's lock; the list is saved when an entry changed. 0 or the
// save's result.
int forgetBackupDestination(HistoryList* history, const char* accountId, const std::string& folderId);

// The state a history row's status view shows for a run state ('0'
// running, '1' completed, '2' not completed, '4' waiting; '3' did not run
// only where `notRunShown`); 0 shows nothing.
int historyStatusViewState(char status, bool notRunShown);

// The number of pages for that many entries, never below 1.
int historyPageCount(int64_t entryCount);
// The background of a list row: running and waiting runs stand out, the
// others alternate by their place on the page.
QColor historyRowColor(char status, int rowOnPage);

}  // namespace tenmori
