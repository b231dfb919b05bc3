#pragma once

// The download engine: fetches a selection of stored files and folders into a
// private staging folder, several files at once, and counts the transfers.
//
// One engine serves one run, on the caller's worker thread:
//
//   QVDRemoteFileManager engine(settings, client, login, autoList, manualList,
//                               targetDate, generation, &cancelFlag);
//   engine.setStagingParent(chosenFolder);          // stage beside the results
//   engine.setProgressCallback(...);                // optional
//   int rc = engine.downloadRemoteFile(&items);     // blocks until done
//   ... engine.getDownloadSucceededCount() ...
//   moveDownloadedItems(items, chosenFolder, &cancelFlag);
//   engine.deleteRemoteFile();
//
// `items` are deep copies of the selected items' records, each carrying its
// parent folder (`FileData::setParentFileData`); the engine writes the path
// first planned for each item (`setDownloadFilePath`) and the path actually
// used in the staging folder (`setSaveFilePath`) into them.
//
// Nothing here needs a window or an event loop. Transfers run on a pool of
// as many threads as the service allows transfers at once; a file travels in
// 2 MiB ranges written straight into a part file beside its final name, which
// it takes only when complete.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/ClientData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class ConnectSettings;
class FileData;
class TransferSlots;
class TransferPool;

// The most entries one listing of a folder's tree asks for.
inline constexpr int kDownloadPageSize = 1000;
// The byte range of one download request.
inline constexpr int64_t kDownloadChunkBytes = 2097152;
// Local paths of this many characters or more are refused (1203).
inline constexpr size_t kMaxDownloadPathChars = 1025;

class QVDRemoteFileManager {
public:
    // The counts of a run. Every transfer that is started ends up in exactly
    // one of succeeded, failed and cancelled once it is completed.
    struct Counts {
        int64_t started = 0;
        int64_t completed = 0;
        int64_t succeeded = 0;
        int64_t failed = 0;
        int64_t cancelled = 0;
    };
    // Called on an engine thread whenever a transfer is completed (also for
    // items and entries refused without a request). It must return quickly
    // and must not call into the engine; a window posts it to its GUI thread.
    using ProgressCallback = std::function<void(const Counts&)>;

    // `connectSettings` is shared with the rest of the client (a 1132 clears
    // the account's terminal id in it and saves it). `clientData`, the login
    // and the two backup folder lists are copied here; `loginData` is kept to
    // be cleared when the service ends the session. `targetDate` null or
    // "NO_PARAM": none. `cancel` (optional) is the caller's flag, only read;
    // it must outlive the engine.
    QVDRemoteFileManager(std::shared_ptr<ConnectSettings> connectSettings, const ClientData& clientData,
                         std::shared_ptr<LoginData> loginData, const FileList* autobackupfolderList,
                         const FileList* manualbackupfolderList, const char* targetDate, int generationNumber,
                         const std::atomic<bool>* downloadCancellationPending);
    ~QVDRemoteFileManager();
    QVDRemoteFileManager(const QVDRemoteFileManager&) = delete;
    QVDRemoteFileManager& operator=(const QVDRemoteFileManager&) = delete;

    void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    // The folder the results go to: the staging folder is then made inside
    // it, hidden, so that moving the results into place is a rename on the
    // same file system and a file is never limited by the size of the
    // temporary folder. Without one the client's private temporary folder
    // holds it. Set before downloadRemoteFile.
    void setStagingParent(const std::string& folder) { stagingParent_ = folder; }

    // Runs the whole download into a new staging folder and returns when
    // every started transfer has finished: 0 (failures of single items only
    // raise the failed count); the code of a failing listing (1132 and 1133
    // after the session-end steps); the staging folder's 1099; after a
    // cancellation 0, or the last path failure (9003, 1203) of the run.
    int downloadRemoteFile(FileList* items);

    int64_t getDownloadStartedCount() const;
    int64_t getDownloadCompletedCount() const;
    int64_t getDownloadSucceededCount() const { return succeeded_.load(); }
    int64_t getDownloadFailedCount() const { return failed_.load(); }
    int64_t getDownloadCancelledCount() const { return cancelled_.load(); }
    Counts getCounts() const;

    // Removes the staging folder with everything in it (0 when there is none).
    int deleteRemoteFile() { return deleteDownloadDir(); }
    // Creates the staging folder (mode 0700): ".tenmori-download.<UUID>" in
    // the staging parent when one is set, else "remote.<UUID>" in the
    // client's private temporary folder. 0 or 1099 (logged).
    int makeDownloadDir();
    int deleteDownloadDir();
    // The staging folder; "" before makeDownloadDir.
    const std::string& getDownloadDir() const { return downloadDir_; }

    // The staging path of `entry` below the selected item's parent `parent`:
    // the entry's display path with the parent's display path and "/" taken
    // off its front, joined under the staging folder. Null when either is
    // missing, when the entry does not lie below the parent, or when its
    // name or relative path is not a plain name (empty, ".", "..", "/", NUL).
    std::optional<std::string> makeDownloadFilePath(const FileData* parent, const FileData* entry) const;

private:
    struct Run;

    bool takeItem(const FileData& item) const;
    bool takeEntry(const FileData& item, const FileData& entry) const;
    int countEntries(const FileData& item, int64_t* count);
    int listPage(const FileData& item, int64_t offset, FileList* page);
    int endRun(int code);
    // Counts the entry as failed without a request; the log names it and the code.
    void refuse(Run& run, const FileData& entry, int code, int line);
    std::string uniquePath(const std::string& path, bool folder);
    void startTransfer(Run& run, const FileData& entry, const std::string& path);
    int transferFile(const FileData& entry, const std::string& path, bool* cancelled);
    int makeFolder(const std::string& path);
    void report();

    std::shared_ptr<ConnectSettings> connectSettings_;
    ClientData clientData_;
    std::shared_ptr<LoginData> sessionLogin_;  // cleared at a session end
    LoginData login_;                          // the copy the run reads
    SessionIds sessionIds_;
    FileList autobackupfolderList_;
    FileList manualbackupfolderList_;
    std::string targetDate_;  // "" for none
    int generationNumber_ = 0;
    const std::atomic<bool>* cancel_ = nullptr;
    ProgressCallback progress_;
    std::string stagingParent_;  // "" for the private temporary folder

    std::string downloadDir_;
    std::unordered_set<std::string> usedPaths_;
    std::unique_ptr<TransferSlots> slots_;
    std::atomic<int64_t> succeeded_{0};
    std::atomic<int64_t> failed_{0};
    std::atomic<int64_t> cancelled_{0};
    std::mutex progressMutex_;
};

// What became of one staged item when it was moved into the chosen folder.
struct MovedItem {
    std::string stagedPath;   // where the engine staged it
    std::string destination;  // where it is now; "" when it stayed staged
    int result = 0;           // 0 moved; 9005 a name that is no plain name; 1108 the move failed
};

// Moves each item's staged result (its save path) into `folder`, under the
// item's name or, when that is taken there, the first free "name-1.ext",
// "name-2.ext" ... ("name-1" without an extension; a folder "album.old"
// becomes "album-1.old"). Nothing is ever replaced: a name taken meanwhile
// (also by another program) makes the next number. A move across file
// systems copies beside the final name, renames the copy into place and then
// removes the staged item. Items without a save path or whose staged path is
// missing are passed over. An item that cannot be moved is logged (1108 with
// "filepath" and "errorCode") and stays staged; the others go on. `moved`
// (optional) gets one entry per staged item looked at. 0 when every item
// moved, else the first item's failure; a set `cancel` (optional) stops
// before the next item.
int moveDownloadedItems(const FileList& items, const std::string& folder, const std::atomic<bool>* cancel,
                        std::vector<MovedItem>* moved = nullptr);

}  // namespace tenmori
