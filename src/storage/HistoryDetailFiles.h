#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Common.h"

namespace tenmori {

class BackupFileData;
class BackupFileList;

// The per-run file lists and the merged backup file lists:
// "QVDBackupHistoryFileList.dat" and "QVDRestoreHistoryFileList.dat" in the
// run folder (<account>/<run id>), and
// "QVDBackupHistoryFileMergedList_<date added>.dat" in the account folder.
//
// Filters are arrays of seven bytes. A first byte '0' accepts every entry;
// otherwise the bytes before the first '0' (all seven when there is none)
// are the accepted values, a 0 byte among them standing for an entry
// without a value, and '5' in a status filter also accepting an entry
// without status. An entry must pass both filters.
//
// Paging: `startIndex` passing entries are passed over (-1 none) and at most
// `maxCount` are taken (-1 no limit). Readers append to the caller's list in
// file order and deliver nothing from a damaged file (3262 logged); they
// stream the file and leave the entries' detail-file positions at -1.
//
// Texts must be non-null and non-empty, pointers non-null: otherwise 9005.

// The number of entries of the run's backup list passing both filters; the
// count stored at the file's start when both accept everything. A damaged
// file gives 0 (3262 logged).
int getBackupHistoryDetailCount(uint64_t* count, const char* accountId, const char* runId, const char* statusFilter,
                                const char* errorFilter);
int getBackupHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId, const char* statusFilter,
                               const char* errorFilter, int64_t maxCount, int64_t startIndex);
// Writes the run's whole backup list with the moving safe save. Entries
// whose detail-file position is -1 get the offset of their status byte,
// once the new file is in place (a failed save sets none); known positions
// are kept.
int saveBackupHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId);
// Rewrites the status and error reason of the list's entry at `index` at
// its detail-file position. No file: 0. 9005 for an index outside the list,
// an entry without position or a position outside the file; 1091 when the
// file cannot be opened; 1093 when the write fails.
int updateBackupHistoryDetailList(const BackupFileList* list, const char* accountId, const char* runId, int64_t index);

// A run's list kept open while the run goes, for the in-place updates of its
// entries that the two update functions above make one at a time: the file
// is looked up and opened once, and each update is one write of an entry's
// status and reason bytes at its position. A run that appends to its list
// opens it again after each append, which may have put a new file in place.
enum class RunListKind { Backup, Restore };
class RunListUpdater {
public:
    // `function` names the caller in the log lines of failures.
    explicit RunListUpdater(const char* function = "RunListUpdater") : function_(function) {}

    // Opens the run's list of that kind, closing one open before. 0, also
    // when there is no list (updates then do nothing); 9005 for a missing
    // account or run id; 1091 when the list cannot be opened.
    int open(RunListKind kind, const char* accountId, const char* runId);
    bool isOpen() const { return file_ != nullptr; }
    // Writes the status and reason bytes at `position` (an entry's
    // detail-file position). 0, also without a list; 9005 for a position
    // missing or outside the file; 1093 when the write fails.
    int update(int64_t position, char status, char errorReason);
    // Closes the list; 1093 when closing fails.
    int close();

private:
    const char* function_;
    FilePtr file_;
    std::string path_;
    int64_t size_ = 0;
};

// The count stored in the run's restore list (with or without its "---A"
// marker); a damaged file gives 0 (3262 logged).
int getRestoreHistoryDetailCount(uint64_t* count, const char* accountId, const char* runId);
int getRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId, int64_t maxCount,
                                int64_t startIndex);
// Hands the relative path of each entry of the run's restore list (as the
// service sent it) to `visit` in file order as it is read, until `visit`
// answers false; the text is valid during the call only. 0 (also for a
// missing list); 10 for a damaged file (3262 logged), the entries read
// before the damage handed over; 9005, 9004, 1091.
int visitRestoreHistoryDetailList(const char* accountId, const char* runId,
                                  const std::function<bool(std::string_view relativePath)>& visit);
// As the backup forms, with the "---A" marker first.
int saveRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId);
int updateRestoreHistoryDetailList(const BackupFileList* list, const char* accountId, const char* runId, int64_t index);
// Appends the list's entries to the run's restore list and raises its
// stored count; a missing list is written with the save. A list without
// the marker is rewritten whole with it; one too short for the marker and
// a count is kept aside and started anew with these entries.
int addRestoreHistoryDetailList(BackupFileList* list, const char* accountId, const char* runId);

// Appends one page of passing entries of the folder's merged list, named
// "QVDBackupHistoryFileMergedList" + `nameSuffix` ("_<date added>.dat"),
// and gives back in *path where the list is (or would be written). 10 for a
// damaged merged list (3262 logged; the caller starts from an empty one).
int getBackupHistoryMergedList_New(BackupFileList* list, const char* nameSuffix, const char* statusFilter,
                                   std::string* path, const char* accountId, const char* errorFilter, int64_t maxCount,
                                   int64_t startIndex);
// Removes merged lists from the account folder: every file whose name
// begins with "QVDBackupHistoryFileMergedList" and that `chosen` picks by its
// name (every one without `chosen`). A removal that fails writes 3287 with
// the path to the log; the others go on. Nothing for an account without a
// folder.
void removeBackupHistoryMergedLists(const char* accountId,
                                    const std::function<bool(const std::string& name)>& chosen = nullptr);

// One entry of a backup list as a visit hands it over, without making a
// record: the texts are valid during the call only.
struct BackupListEntryView {
    std::string_view filePath;
    int64_t size = 0;
    uint32_t mtime = 0;  // the low 32 bits of the time, as the file keeps it
    bool folder = false;
    char status = 0;
    char errorReason = 0;
};
using BackupListVisitor = std::function<void(const BackupListEntryView& entry)>;

// Hands every entry of the run's backup list to `visit` in file order as it
// is read, without making records, and gives the stored count in *count;
// without a visitor only the count is read. A damaged file gives 10 (3262
// logged) and a count of 0: the entries read before the damage were handed
// over, the caller sets aside what it took from them. 0 (also for a missing
// list, count 0), 9005, 1091.
int visitBackupHistoryDetailList(const char* accountId, const char* runId, int64_t* count,
                                 const BackupListVisitor& visit);
// The same for the folder's merged list, with *path as
// getBackupHistoryMergedList_New gives it.
int visitBackupHistoryMergedList(const char* nameSuffix, std::string* path, const char* accountId, int64_t* count,
                                 const BackupListVisitor& visit);

// Writes the whole list as the merged list at `mergedPath`: into
// "<path>tmp", flushed to the disk and renamed over the list. Positions as
// in the run-list save. A merged list that cannot be read whole is kept
// aside first. 0; 9005; 1091; 1093; 1094 (a left-over temporary file
// cannot be removed, or the rename fails).
int saveBackupHistorySeikikaDetailList(BackupFileList* list, const char* mergedPath, const char* accountId,
                                       const char* clientAutobackupId);

// The same save for `count` entries that `entryAt` hands over one by one in
// order (a record it may fill again for the next call); no positions are
// given out. `readWhole`: the caller has just read the list at `mergedPath`
// to its end, so it needs no keeping aside.
int saveBackupHistorySeikikaDetailList(int64_t count, const std::function<const BackupFileData&(int64_t)>& entryAt,
                                       const char* mergedPath, const char* accountId, const char* clientAutobackupId,
                                       bool readWhole);

}  // namespace tenmori
