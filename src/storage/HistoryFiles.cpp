/*
 * Reads and writes an account's lists of backup and restore runs, each file being a 32-bit count
 * followed by the runs themselves. Both kinds share readHistory and saveHistory, which are steered
 * by a HistoryKind holding the file name, the names for the log and the two functions that know
 * one run's layout. A read gathers runs in a local vector and passes them to the caller's list
 * once the page is complete. A save first goes through the existing file with the same readRuns,
 * to decide whether it must be kept aside, and then writes the whole list through safeSave.
 */
#include "storage/HistoryFiles.h"

#include <memory>
#include <new>
#include <vector>

#include "core/Common.h"
#include "core/FileWalk.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/SafeSave.h"
#include "storage/RecordCodec.h"
#include "storage/SettingsFile.h"

namespace tenmori {
namespace {

constexpr char kBackupHistoryFile[] = "QVDBackupHistoryList.dat";
constexpr char kRestoreHistoryFile[] = "QVDRestoreHistoryList.dat";

// One kind of run history: its file and the layout of one run.
struct HistoryKind {
    const char* fileName;
    const char* readFunction;
    const char* saveFunction;
    // The two functions must handle the same fields in the same order and widths, since a run is
    // stored without tags or lengths to resynchronise on.
    bool (*read)(RecordReader&, HistoryData*);
    void (*write)(RecordWriter&, const HistoryData&);
};

// The setter comes as a member pointer so that one helper serves the text fields of both layouts.
// The scratch string belongs to the caller and is reused from field to field. When
// getStringLimited fails, the setter is not called.
bool readText(RecordReader& in, HistoryData* run, void (HistoryData::*set)(const char*), std::string& scratch) {
    if (!in.getStringLimited(&scratch, kHistoryStringBytes)) return false;
    (run->*set)(scratch.c_str());
    return true;
}

bool readChar(RecordReader& in, HistoryData* run, void (HistoryData::*set)(char)) {
    char c = 0;
    if (!in.getChar(&c)) return false;
    (run->*set)(c);
    return true;
}

// The || chain runs left to right and stops at the first failure, so its order is the order of the
// fields in the file. A run that fails may be partly filled; readRuns then reports damage and the
// gathered runs are dropped.
bool readBackupRun(RecordReader& in, HistoryData* run) {
    std::string s;
    int32_t fileCount = 0;
    int64_t size = 0;
    if (!readText(in, run, &HistoryData::setClientAutobackupId, s) ||
        !readText(in, run, &HistoryData::setAutobackupId, s) || !readText(in, run, &HistoryData::setStartAt, s) ||
        !readText(in, run, &HistoryData::setEndAt, s) || !readText(in, run, &HistoryData::setFromFolder, s) ||
        !readText(in, run, &HistoryData::setFromFileId, s) || !readChar(in, run, &HistoryData::setFolderFlg) ||
        !readText(in, run, &HistoryData::setToFolderId, s) || !in.getInt32(&fileCount) || !in.getInt64(&size)) {
        return false;
    }
    run->setFileCount(fileCount);
    run->setFileSize(size);  // also makes the size text
    return readChar(in, run, &HistoryData::setStatus) && readChar(in, run, &HistoryData::setErrorStatus) &&
           readChar(in, run, &HistoryData::setExecutionType);
}

void writeBackupRun(RecordWriter& out, const HistoryData& run) {
    out.putString(run.getClientAutobackupId());
    out.putString(run.getAutobackupId());
    out.putString(run.getStartAt());
    out.putString(run.getEndAt());
    out.putString(run.getFromFolder());
    out.putString(run.getFromFileId());
    out.putChar(run.getFolderFlg());
    out.putString(run.getToFolderId());
    // The count takes 32 bits and the size 64, as getInt32 and getInt64 in readBackupRun expect;
    // another width would shift the fields after it.
    out.putInt32(static_cast<int32_t>(run.getFileCount()));
    out.putInt64(run.getFileSize());
    out.putChar(run.getStatus());
    out.putChar(run.getErrorStatus());
    out.putChar(run.getExecutionType());
}

// Unlike a backup run, this layout has no file count or size, and it ends with the target date and
// a flag. The flag is set on the run after the whole chain has succeeded.
bool readRestoreRun(RecordReader& in, HistoryData* run) {
    std::string s;
    bool downloadMissing = false;
    if (!readText(in, run, &HistoryData::setClientRestoreId, s) || !readText(in, run, &HistoryData::setStartAt, s) ||
        !readText(in, run, &HistoryData::setEndAt, s) || !readText(in, run, &HistoryData::setFromFolder, s) ||
        !readText(in, run, &HistoryData::setFromFileId, s) || !readChar(in, run, &HistoryData::setFolderFlg) ||
        !readText(in, run, &HistoryData::setToFolder, s) || !readChar(in, run, &HistoryData::setStatus) ||
        !readChar(in, run, &HistoryData::setErrorStatus) || !readChar(in, run, &HistoryData::setExecutionType) ||
        !readText(in, run, &HistoryData::setTargetDate, s) || !in.getFlag(&downloadMissing)) {
        return false;
    }
    run->setDownloadNotExistFile(downloadMissing);
    return true;
}

// Mirrors readRestoreRun field by field. A field added or moved here must change there too, and
// files already on disk would still have the earlier layout.
void writeRestoreRun(RecordWriter& out, const HistoryData& run) {
    out.putString(run.getClientRestoreId());
    out.putString(run.getStartAt());
    out.putString(run.getEndAt());
    out.putString(run.getFromFolder());
    out.putString(run.getFromFileId());
    out.putChar(run.getFolderFlg());
    out.putString(run.getToFolder());
    out.putChar(run.getStatus());
    out.putChar(run.getErrorStatus());
    out.putChar(run.getExecutionType());
    out.putString(run.getTargetDate());
    out.putFlag(run.getDownloadNotExistFile());
}

const HistoryKind kBackup = {kBackupHistoryFile, "getBackupHistoryList", "saveBackupHistoryList", readBackupRun,
                             writeBackupRun};
const HistoryKind kRestore = {kRestoreHistoryFile, "getRestoreHistoryList", "saveRestoreHistoryList", readRestoreRun,
                              writeRestoreRun};

enum class ReadOutcome { Whole, Damaged };

// Reads runs of an open file into `runs` (null: only checks them).
ReadOutcome readRuns(FILE* file, const HistoryKind& kind, int64_t maxCount, int64_t startIndex,
                     std::vector<std::unique_ptr<HistoryData>>* runs) {
    RecordReader in(file);
    int32_t count = 0;
    if (!in.getInt32(&count)) return ReadOutcome::Damaged;
    // When runs are only checked, each one is parsed into this single record, overwriting the one
    // before.
    HistoryData scratch;
    for (int32_t i = 0; i < count; ++i) {
        auto run = runs != nullptr ? std::make_unique<HistoryData>() : nullptr;
        HistoryData* target = run ? run.get() : &scratch;
        // Runs ahead of the page are parsed too, because their texts vary in length and the next
        // run's start is found only by reading through them. With startIndex 2 and maxCount 3,
        // runs 0 and 1 are dropped, runs 2 to 4 are kept, and the loop ends without looking at run
        // 5.
        if (!kind.read(in, target)) return ReadOutcome::Damaged;
        // A startIndex at or beyond the count skips every run and gives an empty page, which still
        // counts as whole.
        if (runs == nullptr || (startIndex > 0 && i < startIndex)) continue;
        runs->push_back(std::move(run));
        // Any maximum but -1 counts, 0 and other negatives included: reading
        // stops once the page holds that many runs or more.
        if (maxCount != -1 && static_cast<int64_t>(runs->size()) >= maxCount) break;
    }
    return ReadOutcome::Whole;
}

int readHistory(const HistoryKind& kind, HistoryList* list, const char* accountId, int64_t maxCount,
                int64_t startIndex) {
    if (list == nullptr || accountId == nullptr || *accountId == '\0') return kErrBadArgument;
    const std::string account = cutAccountId(accountId);
    std::string path;
    bool exists = false;
    int code = locateStorageFile(&path, &exists, account.c_str(), nullptr, kind.fileName, __FILE__, kind.readFunction);
    if (code != kOk) return code;
    // An account without the file simply has no runs yet, so this is a success with the list
    // untouched.
    if (!exists) return kOk;
    const std::string loadable = getLoadablePath(path);
    FilePtr in = openFile(loadable.c_str(), "rb");
    if (!in) {
        detail::reportFileFailure(nullptr, kErrLogOpen, kind.readFunction, __LINE__, loadable.c_str(), 0, false);
        return kErrLogOpen;
    }
    // Collected apart from the caller's list, so that damage met in the tenth run does not leave
    // the first nine behind in it.
    std::vector<std::unique_ptr<HistoryData>> runs;
    try {
        if (readRuns(in.get(), kind, maxCount, startIndex, &runs) == ReadOutcome::Damaged) {
            logDamagedFile(__FILE__, kind.readFunction, __LINE__, loadable);
            return kOk;
        }
        // Room is reserved inside the try, before the first run is handed over, so that a failed
        // reservation returns with the list's runs unchanged.
        list->reserveItems(static_cast<size_t>(list->getCount()) + runs.size());
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, kind.readFunction, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    for (auto& run : runs) list->adopt(std::move(run));
    return kOk;
}

int saveHistory(const HistoryKind& kind, const HistoryList* list, const char* accountId) {
    if (list == nullptr || accountId == nullptr || *accountId == '\0') return kErrBadArgument;
    const std::string account = cutAccountId(accountId);
    std::string path;
    bool exists = false;
    int code = locateStorageFile(&path, &exists, account.c_str(), nullptr, kind.fileName, __FILE__, kind.saveFunction);
    if (code != kOk) return code;
    if (exists) {
        bool whole = true;
        if (FilePtr in = openFile(path.c_str(), "rb")) {
            try {
                // With -1 for both limits and no vector, readRuns parses every run up to the
                // stored count and keeps none.
                whole = readRuns(in.get(), kind, -1, -1, nullptr) == ReadOutcome::Whole;
            } catch (const std::bad_alloc&) {
                // Nothing has been written at this point, so the file on disk stays as it was.
                return kErrNoMemory;
            }
        }
        if (!whole) {
            // This has to happen before safeSave replaces the file. If the damaged file cannot be
            // kept aside, the save is given up rather than overwriting it.
            code = keepDamagedFile(path, __FILE__, kind.saveFunction);
            if (code != kOk) return code;
        }
    }
    SafeSaveOptions options;
    options.form = SafeSaveForm::Moving;
    options.renameFailureCode = kErrRename;
    options.sourcePath = __FILE__;
    options.functionName = kind.saveFunction;
    return safeSave(
        path,
        [&](FILE* out) {
            RecordWriter writer(out);
            // The count goes first because readRuns uses it to know how many runs follow. It must
            // agree with the loop below, so the list may not change during the save.
            writer.putInt32(static_cast<int32_t>(list->getCount()));
            for (const auto& run : *list) kind.write(writer, *run);
            // The single puts are not checked one by one; the result of the flush decides whether
            // the save counts as written.
            return writer.flush() ? kOk : kErrShortWrite;
        },
        options);
}

}  // namespace

int getBackupHistoryFilepath(std::string* buffer, const char* accountId, const char* runId, const char* fileName,
                             int location, bool create) {
    if (accountId == nullptr || *accountId == '\0') return kErrBadArgument;
    // The temporary string from cutAccountId lives until the call has returned, so its pointer
    // stays valid throughout. The other arguments are passed on unchecked.
    return buildStoragePath(buffer, location, create, cutAccountId(accountId).c_str(), runId, fileName, __FILE__,
                            "getBackupHistoryFilepath");
}

int getRestoreHistoryFilepath(std::string* buffer, const char* accountId, const char* runId, const char* fileName,
                              int location, bool create) {
    if (accountId == nullptr || *accountId == '\0') return kErrBadArgument;
    return buildStoragePath(buffer, location, create, cutAccountId(accountId).c_str(), runId, fileName, __FILE__,
                            "getRestoreHistoryFilepath");
}

int getBackupHistoryList(HistoryList* list, const char* accountId, int64_t maxCount, int64_t startIndex) {
    return readHistory(kBackup, list, accountId, maxCount, startIndex);
}

int getRestoreHistoryList(HistoryList* list, const char* accountId, int64_t maxCount, int64_t startIndex) {
    return readHistory(kRestore, list, accountId, maxCount, startIndex);
}

int saveBackupHistoryList(const HistoryList* list, const char* accountId) {
    return saveHistory(kBackup, list, accountId);
}

int saveRestoreHistoryList(const HistoryList* list, const char* accountId) {
    return saveHistory(kRestore, list, accountId);
}

}  // namespace tenmori
