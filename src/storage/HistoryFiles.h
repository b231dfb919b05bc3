#pragma once

#include <cstdint>
#include <string>

namespace tenmori {

class HistoryList;

// The backup and restore run histories of an account:
// "QVDBackupHistoryList.dat" and "QVDRestoreHistoryList.dat" in the account
// folder. Callers that share a list between threads hold their own lock
// around these calls.

// <folder of `location`>/<account id>[/<run id>]/<file name>, the account
// (and run) folder made with `create`. The account id keeps at most 32
// bytes, as in the settings records. 0; 9005 for a missing buffer, account
// id or file name or an id that cannot name a folder; 1099 when a folder
// cannot be made (logged, the buffer emptied).
int getBackupHistoryFilepath(std::string* buffer, const char* accountId, const char* runId, const char* fileName,
                             int location, bool create);
int getRestoreHistoryFilepath(std::string* buffer, const char* accountId, const char* runId, const char* fileName,
                              int location, bool create);

// Appends the runs of the file to `list` in file order: runs before
// `startIndex` are passed over (-1 or 0 passes none) and reading stops
// once `maxCount` runs are taken (-1 takes all). A damaged file delivers
// nothing: 3262 is logged and the result is 0 with the list unchanged.
// 0; 9005; 1099; 1091 when the file cannot be opened.
int getBackupHistoryList(HistoryList* list, const char* accountId, int64_t maxCount, int64_t startIndex);
int getRestoreHistoryList(HistoryList* list, const char* accountId, int64_t maxCount, int64_t startIndex);

// Writes the whole list with the moving safe save. A file on disk that
// cannot be read whole is kept aside ("<name>.damaged-<time>") before it is
// replaced. 0; 9005; 1099; 1091; 1093; 1094; 1108.
int saveBackupHistoryList(const HistoryList* list, const char* accountId);
int saveRestoreHistoryList(const HistoryList* list, const char* accountId);

}  // namespace tenmori
