/*
 * Downloads remote files and folders into a staging folder, several at a time, and moves the
 * finished items to their destination. downloadRemoteFile walks the items on the calling thread,
 * lists folders page by page, chooses a local path for each accepted entry and gives it to
 * startTransfer, whose pool task runs makeFolder or transferFile. The walk waits on TransferSlots,
 * while atomic counters collect the outcomes for getCounts. Each item's save path links the two
 * halves: moveDownloadedItems reads it, so it has to run after the download and before
 * deleteDownloadDir.
 */
#include "browser/engine/QVDRemoteFileManager.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "core/BinaryData.h"
#include "core/Common.h"
#include "core/FileData.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/TempFolder.h"
#include "core/TextHelpers.h"
#include "core/TransferPool.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDCommon.h"

namespace tenmori {
namespace {

// How often a wait for a free slot looks at the caller's cancel flag.
constexpr std::chrono::milliseconds kCancelPoll{100};

// The hidden staging folder inside the chosen folder, before its unique part.
constexpr const char* kStagingFolderPrefix = ".tenmori-download.";

// The line is a parameter because __LINE__ written in here would name this helper and not the
// place that failed.
void logCode(int code, const char* function, int line, int err) {
    writeErrorLogWithInteger(__FILE__, function, line, getErrorMessage(code), nullptr, "errno", err);
}

void logCodeWithPath(int code, const char* function, int line, const std::string& path, int err) {
    writeErrorLogWithStringAndInteger(__FILE__, function, line, getErrorMessage(code), nullptr, "filepath",
                                      path.c_str(), "errno", err);
}

// A null text becomes an empty one, since building a std::string from a null pointer is undefined.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// One line for every entry that does not reach the staging folder: which
// one, and why.
void logFailedEntry(int code, const char* function, int line, const FileData& entry, int err) {
    writeErrorLogWithStringAndTwoIntegers(__FILE__, function, line, getErrorMessage(code), nullptr, "filename",
                                          entry.getFileName(), "code", code, "errno", err);
}

bool isFolder(const FileData& item) { return item.getFolderFlg() == '1'; }

// Characters of a UTF-8 text (continuation bytes not counted).
size_t utf8Length(const std::string& text) {
    // Continuation bytes have the bit form 10xxxxxx, so masking with 0xC0 leaves 0x80. "é" is C3
    // A9: C3 is counted, A9 is not, which gives 1.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A name that can only ever be one local path component.
bool isPlainName(const std::string& name) {
    // An empty name passes this test; moveDownloadedItems replaces one before it asks.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." && name != "..";
}

// "<name>-<n>.<ext>", or "<name>-<n>" for a folder or a name without an
// extension, in the folder of `path`.
std::string numberedPath(const std::string& path, bool folder, int number) {
    std::string parent;
    std::string name;
    getNameFromPath(&parent, &name, path.c_str(), "/");
    std::string extension;
    if (!folder) getExtensionFromPath(&extension, name.size() + 1, name.c_str());
    std::string numbered;
    if (extension.empty()) {
        numbered = name + "-" + std::to_string(number);
    } else {
        // The extension is held without its dot, hence the extra 1 taken off. With number 1,
        // "d/a.txt" becomes "d/a-1.txt", while a folder "d/a.b" takes the branch above and becomes
        // "d/a.b-1".
        numbered = name.substr(0, name.size() - extension.size() - 1) + "-" + std::to_string(number) + "." + extension;
    }
    return parent.empty() ? numbered : parent + "/" + numbered;
}

}  // namespace

// What one call of downloadRemoteFile shares with its transfers.
struct QVDRemoteFileManager::Run {
    TransferSlots& transfers;
    // The pool is a local of downloadRemoteFile, so a Run must not be kept beyond that call.
    TransferPool& pool;
};

// Copies the client data, the login and both folder lists, so later changes by the caller do not
// reach a run. The connect settings and the session login stay shared, so endRun works on the live
// records. The cancel flag is only pointed to and must outlive this object; with null a run cannot
// be cancelled.
QVDRemoteFileManager::QVDRemoteFileManager(std::shared_ptr<ConnectSettings> connectSettings,
                                           const ClientData& clientData, std::shared_ptr<LoginData> loginData,
                                           const FileList* autobackupfolderList, const FileList* manualbackupfolderList,
                                           const char* targetDate, int generationNumber,
                                           const std::atomic<bool>* downloadCancellationPending)
    : connectSettings_(std::move(connectSettings)),
      sessionLogin_(std::move(loginData)),
      generationNumber_(generationNumber),
      cancel_(downloadCancellationPending),
      slots_(std::make_unique<TransferSlots>()) {
    clientData_.copy(&clientData);
    if (sessionLogin_) {
        login_.copy(sessionLogin_.get());
        sessionIds_ = sessionIdsOf(login_);
    }
    if (autobackupfolderList != nullptr) autobackupfolderList_.copy(autobackupfolderList);
    if (manualbackupfolderList != nullptr) manualbackupfolderList_.copy(manualbackupfolderList);
    // Null and "NO_PARAM" both leave the date empty, which transferFile turns into a null argument
    // for the request.
    if (targetDate != nullptr && std::string(targetDate) != "NO_PARAM") targetDate_ = targetDate;
}

QVDRemoteFileManager::~QVDRemoteFileManager() = default;

int64_t QVDRemoteFileManager::getDownloadStartedCount() const { return slots_->started(); }
int64_t QVDRemoteFileManager::getDownloadCompletedCount() const { return slots_->completed(); }

QVDRemoteFileManager::Counts QVDRemoteFileManager::getCounts() const {
    Counts counts;
    // Read before `started`: a transfer that starts and finishes between the two reads then cannot
    // make completed exceed started.
    counts.completed = slots_->completed();
    counts.started = slots_->started();
    counts.succeeded = succeeded_.load();
    counts.failed = failed_.load();
    counts.cancelled = cancelled_.load();
    return counts;
}

void QVDRemoteFileManager::report() {
    if (!progress_) return;
    // The walk and the pool tasks both report, and the lock lets one callback run at a time. The
    // counts are taken under it, so a later callback does not get an older snapshot. A callback
    // must not cause another report on its own thread, as the lock is already held.
    std::lock_guard lock(progressMutex_);
    progress_(getCounts());
}

// Judges a chosen item before anything is listed or downloaded; all three tests must pass. For
// example, a view-only item is refused unless the authority is '0'.
bool QVDRemoteFileManager::takeItem(const FileData& item) const {
    const char type = item.getFileType();
    const bool typeTaken = type == '9' || (type == '8' && login_.getPlan() != '2');
    const bool rightTaken = login_.getAuthority() == '0' || !item.isViewOnly();
    const bool placementRefused = item.getStorageSubFolder() == '6' && !item.isFilePlacementLimit();
    return typeTaken && rightTaken && !placementRefused;
}

// Judges each entry of a page, the top item itself included. Unlike takeItem it accepts any entry
// type below an item of type '8' when the plan is not '2', and it does not repeat the placement
// test.
bool QVDRemoteFileManager::takeEntry(const FileData& item, const FileData& entry) const {
    const bool typeTaken = entry.getFileType() == '9' || (item.getFileType() == '8' && login_.getPlan() != '2');
    return typeTaken && (login_.getAuthority() == '0' || !entry.isViewOnly());
}

// Runs the listing with page size 0 and offset 0 and uses only the total; the list itself is
// dropped on return.
int QVDRemoteFileManager::countEntries(const FileData& item, int64_t* count) {
    FileList list;
    *count = 0;
    const char* session = sessionIds_.sessionId.c_str();
    // Items in the security space are listed through a call of their own, here and in listPage
    // alike.
    if (item.isSecuritySpace()) {
        return api::getSecuritybackupAllFileList(&list, count, connectSettings_.get(), &clientData_, session,
                                                 item.getFileId(), "", 0, 0, "", "", "", 0, 0, 0);
    }
    return api::getAllFileList(&list, count, connectSettings_.get(), &clientData_, &login_, session, item.getFileId(),
                               "", 0, 0, "", "", "", 0, 0, 0);
}

// Fetches one page, with the same filter arguments as countEntries; if they differed, the page
// count worked out from the total would not fit the pages. The total returned here is ignored,
// since the walk has already fixed its number of pages.
int QVDRemoteFileManager::listPage(const FileData& item, int64_t offset, FileList* page) {
    int64_t total = 0;
    const char* session = sessionIds_.sessionId.c_str();
    if (item.isSecuritySpace()) {
        return api::getSecuritybackupAllFileList(page, &total, connectSettings_.get(), &clientData_, session,
                                                 item.getFileId(), "", kDownloadPageSize, offset, "", "", "", 0, 0, 0);
    }
    return api::getAllFileList(page, &total, connectSettings_.get(), &clientData_, &login_, session, item.getFileId(),
                               "", kDownloadPageSize, offset, "", "", "", 0, 0, 0);
}

// Passes the shared session login and not the copy login_, so whatever ending the session changes
// reaches the record that others hold. The result becomes the return value of the run.
int QVDRemoteFileManager::endRun(int code) {
    // Listings only run while no transfer does, so nothing else saves the
    // settings now; the helper takes the record's lock all the same.
    return endSessionAfter(code, connectSettings_.get(), &clientData_, sessionLogin_.get(), sessionIds_);
}

// Starts and finishes a slot at once, so an entry that is never transferred still counts as
// started, completed and failed, and the progress totals add up.
void QVDRemoteFileManager::refuse(Run& run, const FileData& entry, int code, int line) {
    logFailedEntry(code, "downloadRemoteFile", line, entry, errno);
    run.transfers.start();
    failed_.fetch_add(1);
    run.transfers.finish();
    report();
}

// Turns an entry's remote place into one below the staging folder by taking off the path of the
// top item's parent. With the parent at "/a/b", the entry "/a/b/c/d.txt" goes to "c/d.txt" under
// downloadDir_. No value means the entry cannot be placed, and the caller refuses it.
std::optional<std::string> QVDRemoteFileManager::makeDownloadFilePath(const FileData* parent,
                                                                      const FileData* entry) const {
    if (parent == nullptr || entry == nullptr) return std::nullopt;
    const std::string parentPath =
        QVDCommon::convertFilePathToClientPath(parent, &login_, &autobackupfolderList_, &manualbackupfolderList_)
            .path.toStdString();
    const std::string entryPath =
        QVDCommon::convertFilePathToClientPath(entry, &login_, &autobackupfolderList_, &manualbackupfolderList_)
            .path.toStdString();
    // Only the parent's path in front is taken off: the same text further on
    // is part of the entry's own names.
    const std::string prefix = parentPath + "/";
    // The prefix ends in "/", so "/a/bc/x" does not pass as lying under "/a/b".
    if (parentPath.empty() || entryPath.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    // A slash inside the entry's own name would add a folder level, and ".." would climb one, so
    // such names get no path.
    if (!isPlainName(textOf(entry->getFileName()))) return std::nullopt;
    std::string path;
    if (joinUnderFolder(&path, downloadDir_, std::string_view(entryPath).substr(prefix.size())) != kOk) {
        return std::nullopt;
    }
    return path;
}

// Compares with the paths handed out in this run, not with the disk. If "d/a.txt" is asked for
// three times, the answers are "d/a.txt", "d/a-1.txt" and "d/a-2.txt". The caller records the
// answer in usedPaths_. The pool tasks do not touch that set, so it needs no lock.
std::string QVDRemoteFileManager::uniquePath(const std::string& path, bool folder) {
    if (usedPaths_.count(path) == 0) return path;
    for (int number = 1;; ++number) {
        std::string candidate = numberedPath(path, folder, number);
        if (usedPaths_.count(candidate) == 0) return candidate;
    }
}

int QVDRemoteFileManager::makeDownloadDir() {
    std::string folder;
    const std::string unique = QVDCommon::getUniqString().toStdString();
    // Staging inside the chosen folder normally keeps it on the destination's file system, where
    // moving the results is a plain rename and not a copy.
    if (!stagingParent_.empty()) {
        folder = stagingParent_ + "/" + kStagingFolderPrefix + unique;
    } else {
        std::string temporary;
        if (getTemporaryFolder(&temporary, true) != kOk) {
            deleteDownloadDir();
            return kErrMakeDirectory;
        }
        folder = temporary + "/remote." + unique;
    }
    // Mode 0700 lets only the user look into the staging folder while the download runs.
    if (!pathEntryExists(folder) && makeDirectory(folder.c_str(), 0700) != 0) {
        logCodeWithPath(kErrMakeDirectory, "makeDownloadDir", __LINE__, folder, errno);
        deleteDownloadDir();
        return kErrMakeDirectory;
    }
    // Assigned last: until here downloadDir_ still names the folder of an earlier run, if there
    // was one, and that is what the failure branches above delete.
    downloadDir_ = std::move(folder);
    return kOk;
}

int QVDRemoteFileManager::deleteDownloadDir() {
    if (downloadDir_.empty() || !pathEntryExists(downloadDir_)) {
        downloadDir_.clear();
        return kOk;
    }
    // The path is forgotten only once the folder is gone, so a failed removal can be tried again
    // with another call.
    const int rc = rm(downloadDir_.c_str());
    if (rc == kOk) downloadDir_.clear();
    return rc;
}

// Walks all items and starts their transfers. kOk does not mean that every entry arrived: refused
// entries and failed transfers show only in the counters. A staging folder that cannot be made, a
// failed listing or a lack of memory ends the run with its code, and a cancellation during the
// walk returns kOk or the latest path error.
int QVDRemoteFileManager::downloadRemoteFile(FileList* items) {
    auto cancelled = [this] { return cancel_ != nullptr && cancel_->load(); };
    if (cancelled()) return kOk;
    try {
        usedPaths_.clear();
        MultiplicityData multiplicity;
        // A failure here does not stop the run. Its code is returned only if a cancellation
        // follows at once; otherwise the walk goes on with the transfer count the record then
        // holds.
        const int multiplicityResult = api::getMultiplicity(&multiplicity, connectSettings_.get(), &clientData_);
        const int parallel = multiplicity.getTransferCount();
        if (cancelled()) return multiplicityResult;
        int rc = makeDownloadDir();
        if (rc != kOk) return rc;
        // Checked after the staging folder is made, so an empty list still leaves one for
        // deleteDownloadDir to remove.
        if (items == nullptr || items->getCount() == 0) return kOk;

        TransferPool pool(parallel);
        Run run{*slots_, pool};
        int current = kOk;  // what a cancellation returns
        // Waits for the running transfers, then gives `code`.
        auto finishWith = [&](int code) {
            run.transfers.waitUntilIdle();
            return code;
        };

        for (const auto& owned : *items) {
            FileData& item = *owned;
            if (!takeItem(item)) {
                // A refused folder is not listed at all, so it counts as one failure however much
                // it holds.
                refuse(run, item, kErrNoAccessRight, __LINE__);
                continue;
            }
            int64_t entryCount = 1;
            if (isFolder(item)) {
                rc = countEntries(item, &entryCount);
                // One failed listing ends the whole run, the remaining items included, after the
                // running transfers have finished.
                if (rc != kOk) return finishWith(endRun(rc));
                if (cancelled()) return finishWith(kOk);
                // A successful listing clears an earlier path error, so a later cancellation does
                // not return it.
                current = kOk;
            }
            // Round 0 handles the item itself, and a folder adds its entry count divided by the
            // page size, rounded up. With a page size of 100, 250 entries would give 1 + 3 = 4
            // rounds and an empty folder 1.
            const int64_t pages = isFolder(item) ? 1 + (entryCount + kDownloadPageSize - 1) / kDownloadPageSize : 1;
            for (int64_t t = 0; t < pages; ++t) {
                FileList page;
                if (t == 0) {
                    page.addFileData(&item);
                } else {
                    // Round 1 is the first listed page, so the offset lags one page behind t.
                    rc = listPage(item, (t - 1) * kDownloadPageSize, &page);
                    if (rc != kOk) return finishWith(endRun(rc));
                    if (cancelled()) return finishWith(kOk);
                    current = kOk;
                }
                // Can start at false for each page, because the wait at the end of the previous
                // round has let its last folder finish.
                bool afterFolder = false;
                for (const auto& entryOwned : page) {
                    const FileData& entry = *entryOwned;
                    const bool entryIsFolder = isFolder(entry);
                    const bool previousWasFolder = afterFolder;
                    // Set before the entry can be refused, so each `continue` below leaves the
                    // right value for the next entry.
                    afterFolder = entryIsFolder;
                    if (cancelled()) return finishWith(current);
                    if (!takeEntry(item, entry)) {
                        refuse(run, entry, kErrNoAccessRight, __LINE__);
                        continue;
                    }
                    // A folder runs alone, and the first file behind a folder
                    // waits for it: the folder must exist before files go in.
                    const int64_t limit = entryIsFolder || previousWasFolder ? 1 : parallel;
                    // A false result ends the run as a cancellation does: no new transfer starts,
                    // the running ones are waited for, and `current` is returned.
                    if (!run.transfers.waitForSlot(limit, cancel_, kCancelPoll)) return finishWith(current);

                    // The base is the parent of the chosen item, not the item, so the item's own
                    // name stays in the path. A chosen folder "album" becomes "album" in staging,
                    // with its files below it.
                    std::optional<std::string> path = makeDownloadFilePath(item.getParentFileData(), &entry);
                    if (!path) {
                        current = kErrSystem;
                        refuse(run, entry, kErrSystem, __LINE__);
                        continue;
                    }
                    // Compared in characters, not bytes, so a kana of three bytes counts as 1. A
                    // path of exactly kMaxDownloadPathChars is already refused.
                    if (utf8Length(*path) >= kMaxDownloadPathChars) {
                        current = kErrDownloadPathTooLong;
                        refuse(run, entry, kErrDownloadPathTooLong, __LINE__);
                        continue;
                    }
                    if (t == 0) {
                        item.setDownloadFilePath(path->c_str());
                    } else {
                        // The entries follow their top folder when it got a
                        // numbered name: only the front of the path changes.
                        const std::string planned = textOf(item.getDownloadFilePath());
                        const std::string saved = textOf(item.getSaveFilePath());
                        // Say the folder was planned as "S/album" but saved as "S/album-1":
                        // "S/album/x.jpg" becomes "S/album-1/x.jpg". The added "/" keeps
                        // "S/album2/x.jpg" out of this.
                        if (!planned.empty() && planned != saved &&
                            path->compare(0, planned.size() + 1, planned + "/") == 0) {
                            *path = saved + path->substr(planned.size());
                        }
                    }
                    const std::string chosen = uniquePath(*path, entryIsFolder);
                    // Only the chosen item gets a save path; what lies in a folder moves along
                    // with it later.
                    if (t == 0) item.setSaveFilePath(chosen.c_str());
                    // Recorded before the transfer runs, so a later entry with the same path gets
                    // a number whether or not this one succeeds.
                    usedPaths_.insert(chosen);
                    startTransfer(run, entry, chosen);
                }
                // Each round ends with no transfer running, so the next listing runs alone and the
                // session can be ended without a transfer in between.
                run.transfers.waitUntilIdle();
            }
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        slots_->waitUntilIdle();
        logCode(kErrNoMemory, "downloadRemoteFile", __LINE__, ENOMEM);
        return kErrNoMemory;
    }
}

// Hands one entry to the pool and returns without waiting for it. The task owns copies of the
// entry and the path, so it does not depend on how long the page's list lives.
void QVDRemoteFileManager::startTransfer(Run& run, const FileData& entry, const std::string& path) {
    auto copy = std::make_shared<FileData>();
    copy->copy(&entry);
    // Counted here and not in the task, so the walk's next waitForSlot already sees this transfer
    // even if no thread has picked it up yet.
    run.transfers.start();
    run.pool.submit([this, copy, path] {
        bool cancelled = false;
        int rc = kOk;
        try {
            rc = isFolder(*copy) ? makeFolder(path) : transferFile(*copy, path, &cancelled);
        } catch (const std::bad_alloc&) {
            // Caught inside the task, so a lack of memory fails this one entry and does not leave
            // the pool's thread with an exception.
            rc = kErrNoMemory;
        }
        // Tested before the code, because a cancelled transferFile returns kOk and would otherwise
        // count as a success.
        if (cancelled) {
            cancelled_.fetch_add(1);
        } else if (rc == kOk) {
            succeeded_.fetch_add(1);
        } else {
            logFailedEntry(rc, "bwEachDownload_DoWork", __LINE__, *copy, 0);
            failed_.fetch_add(1);
        }
        // Comes after the outcome counters, so once waitUntilIdle lets the walk go on, they
        // include this transfer.
        slots_->finish();
        // The pool is joined before the run returns, so this still runs
        // within the run.
        report();
    });
}

// Replaces whatever lies at the path with an empty folder. uniquePath gives each path out once per
// run, so nothing this run stored under that name is lost.
int QVDRemoteFileManager::makeFolder(const std::string& path) {
    if (pathEntryExists(path)) {
        const int rc = rm(path.c_str());
        if (rc != kOk) return rc;
    }
    // The folder is the user's: the umask applies.
    if (::mkdir(path.c_str(), 0777) != 0) {
        logCodeWithPath(kErrMakeDirectory, "bwEachDownload_DoWork", __LINE__, path, errno);
        return kErrMakeDirectory;
    }
    return kOk;
}

// Writes the ranges into a part file beside the target and renames it at the end, so `path` never
// shows a half-written file. A cancellation returns kOk with *cancelled set, so callers must look
// at the flag first.
int QVDRemoteFileManager::transferFile(const FileData& entry, const std::string& path, bool* cancelled) {
    // The part file's name fits the folder however long the file's own is.
    std::string folder;
    std::string name;
    if (getNameFromPath(&folder, &name, path.c_str(), "/") != kOk) {
        logCodeWithPath(kErrPartFileName, "bwEachDownload_DoWork", __LINE__, path, EINVAL);
        return kErrPartFileName;
    }
    const long nameLimit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails or when there is no limit; NAME_MAX serves in both cases.
    const size_t limit = nameLimit > 0 ? static_cast<size_t>(nameLimit) : NAME_MAX;
    std::string part;
    // Tries the endings ".0" to ".9" and takes the first name not in use. If all ten exist, the
    // transfer fails and none of them is overwritten.
    for (int i = 0; i < 10; ++i) {
        std::string suffix(1, '.');
        suffix += std::to_string(i);
        std::string candidate = folder + "/" + temporaryNameFor("", name, suffix, limit);
        if (!pathEntryExists(candidate)) {
            part = std::move(candidate);
            break;
        }
    }
    if (part.empty()) {
        logCodeWithPath(kErrPartFileName, "bwEachDownload_DoWork", __LINE__, path, errno);
        return kErrPartFileName;
    }
    FilePtr out = openFile(part.c_str(), "wb", FileAccess::User);
    if (!out) {
        logCodeWithPath(kErrLogOpen, "bwEachDownload_DoWork", __LINE__, part, errno);
        return kErrLogOpen;
    }
    // A file that is not complete never stays behind, not even as a part file.
    auto dropPart = [&](int code) {
        // Closes the file before its name is removed.
        out.reset();
        ::unlink(part.c_str());
        return code;
    };
    const int64_t size = entry.getFileSize();
    // Rounded up: a size one byte over a chunk gives 2. An empty file gives 0, skips the loop and
    // still ends up as an empty file at the target.
    const int64_t chunks = size > 0 ? (size + kDownloadChunkBytes - 1) / kDownloadChunkBytes : 0;
    const char* session = sessionIds_.sessionId.c_str();
    BinaryData chunk;  // one range in memory at a time
    for (int64_t j = 0; j < chunks; ++j) {
        const int64_t offset = j * kDownloadChunkBytes;
        int rc;
        // The two calls choose a version differently: by target date for the security space, by
        // generation number for the rest.
        if (entry.isSecuritySpace()) {
            rc = api::downloadSecuritybackupFile(&chunk, connectSettings_.get(), &clientData_, session, offset,
                                                 kDownloadChunkBytes, entry.getFileId(), nullptr,
                                                 targetDate_.empty() ? nullptr : targetDate_.c_str());
        } else {
            rc = api::download(&chunk, connectSettings_.get(), &clientData_, session, offset, kDownloadChunkBytes,
                               entry.getFileId(), nullptr, generationNumber_);
        }
        if (rc != kOk) {
            forgetTerminalAuthId(rc, connectSettings_.get());
            // A failed range ends this file only; the other transfers and the walk go on.
            return dropPart(rc);
        }
        // Looked at after each range, so a cancellation takes effect when the current request
        // returns.
        if (cancel_ != nullptr && cancel_->load()) {
            *cancelled = true;
            return dropPart(kOk);
        }
        // A range of another length means the stored file is not the one
        // listed any more: what arrived would not be the file.
        const int64_t expected = std::min(kDownloadChunkBytes, size - offset);
        if (static_cast<int64_t>(chunk.getSize()) != expected) {
            logCodeWithPath(kErrFileRead, "bwEachDownload_DoWork", __LINE__, path, 0);
            return dropPart(kErrFileRead);
        }
        // Straight from the range's memory to the descriptor (nothing goes
        // through the stream's buffer, so there is nothing to flush).
        if (!writeFully(::fileno(out.get()), chunk.view())) {
            logCodeWithPath(kErrShortWrite, "bwEachDownload_DoWork", __LINE__, part, errno);
            return dropPart(kErrShortWrite);
        }
    }
    // Released from the pointer so that the result of fclose can be checked, since a write error
    // may show up only there. fclose comes first in the condition below, so the file is closed
    // even when the flush failed.
    FILE* file = out.release();
    const bool flushed = std::fflush(file) == 0;
    if (std::fclose(file) != 0 || !flushed) {
        logCodeWithPath(kErrShortWrite, "bwEachDownload_DoWork", __LINE__, part, errno);
        ::unlink(part.c_str());
        return kErrShortWrite;
    }
    // Whatever holds the target name goes first, because a file cannot be renamed over a folder.
    if (pathEntryExists(path)) {
        const int rc = rm(path.c_str());
        if (rc != kOk) {
            ::unlink(part.c_str());
            return rc;
        }
    }
    // The part file lies in the same folder as the target, so this never crosses file systems.
    if (renameLocalFile(part.c_str(), path.c_str()) != 0) {
        logCodeWithPath(kErrRename, "bwEachDownload_DoWork", __LINE__, path, errno);
        ::unlink(part.c_str());
        return kErrRename;
    }
    return kOk;
}

// --- moving the results -----------------------------------------------------------

namespace {

// Copies a regular file into a new file `to` (the user's permissions).
int copyFileInto(const std::string& from, const std::string& to) {
    FilePtr in = openFile(from.c_str(), "rb", FileAccess::User);
    if (!in) {
        logCodeWithPath(kErrLogOpen, "moveDownloadedItems", __LINE__, from, errno);
        return kErrLogOpen;
    }
    // O_EXCL makes the call fail when `to` already exists, so nothing is overwritten. The umask is
    // taken off 0666.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        logCodeWithPath(kErrLogOpen, "moveDownloadedItems", __LINE__, to, errno);
        return kErrLogOpen;
    }
    FilePtr out(::fdopen(fd, "wb"));
    // fdopen takes the descriptor over only when it succeeds, so on failure it must be closed by
    // hand.
    if (!out) {
        ::close(fd);
        return kErrLogOpen;
    }
    std::vector<char> piece(kWritePieceBytes);
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), in.get());
        if (n > 0 && std::fwrite(piece.data(), 1, n, out.get()) != n) {
            logCodeWithPath(kErrShortWrite, "moveDownloadedItems", __LINE__, to, errno);
            // The unfinished copy stays in place here; moveStagedItem removes the whole temporary
            // item after a failure.
            return kErrShortWrite;
        }
        // A short read means either the end or an error; ferror below tells which.
        if (n < piece.size()) break;
    }
    if (std::ferror(in.get()) != 0) {
        logCodeWithPath(kErrFileRead, "moveDownloadedItems", __LINE__, from, errno);
        return kErrFileRead;
    }
    // Closed by hand to catch a late write error: after a kOk from here the staged original is
    // deleted.
    FILE* file = out.release();
    const bool flushed = std::fflush(file) == 0;
    if (std::fclose(file) != 0 || !flushed) {
        logCodeWithPath(kErrShortWrite, "moveDownloadedItems", __LINE__, to, errno);
        return kErrShortWrite;
    }
    return kOk;
}

// Copies a file or a folder with everything in it to the new path `to`.
int copyTree(const std::string& from, const std::string& to) {
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder is not walked as a folder.
    if (::lstat(from.c_str(), &st) != 0) return kErrPathMissing;
    if (!S_ISDIR(st.st_mode)) return copyFileInto(from, to);
    if (::mkdir(to.c_str(), 0777) != 0) {
        logCodeWithPath(kErrMakeDirectory, "moveDownloadedItems", __LINE__, to, errno);
        return kErrMakeDirectory;
    }
    std::error_code ec;
    // The error_code forms report a failure in `ec` and do not throw. A set `ec` also ends the
    // loop, so the check behind it tells a failed walk from a finished one.
    for (std::filesystem::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int rc = copyTree(from + "/" + name, to + "/" + name);
        if (rc != kOk) return rc;
    }
    if (ec) {
        logCodeWithPath(kErrFolderOpen, "moveDownloadedItems", __LINE__, from, ec.value());
        return kErrFolderOpen;
    }
    return kOk;
}

// Renames without replacing anything: 0, EEXIST when `to` is taken, or errno.
int renameNoReplace(const std::string& from, const std::string& to) {
    // With this flag the kernel checks and renames in one step, so an item that appears under the
    // name in the meantime is not replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: look first.
    if (pathEntryExists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The n-th other name for `wanted` in its folder: "<stem>-<n>.<ext>" when
// the name has an extension (folders too: "album.old" -> "album-1.old"),
// else "<name>-<n>". A leading dot does not start an extension.
std::string numberedDestination(const std::string& wanted, int number) {
    const size_t slash = wanted.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = wanted.rfind('.');
    // The dot must lie behind the name's first character: "/d/.profile" becomes "/d/.profile-1",
    // and the dot in "/d.x/abc" is ignored. Otherwise the last dot counts, so "/d/a.tar.gz"
    // becomes "/d/a.tar-1.gz".
    if (dot == std::string::npos || dot <= nameStart) return wanted + "-" + std::to_string(number);
    return wanted.substr(0, dot) + "-" + std::to_string(number) + wanted.substr(dot);
}

// Gives `from` the first free name of `wanted`, "-1", "-2" ...; the name it
// got in *chosen. 0, or errno of the first failure that is not a taken name.
int renameToFreeName(const std::string& from, const std::string& wanted, std::string* chosen) {
    for (int number = 0;; ++number) {
        const std::string candidate = number == 0 ? wanted : numberedDestination(wanted, number);
        const int err = renameNoReplace(from, candidate);
        if (err == 0) {
            *chosen = candidate;
            return 0;
        }
        // EEXIST and ENOTEMPTY both mean that the name is taken, so the next number is tried; any
        // other error would only repeat and ends the search.
        if (err != EEXIST && err != ENOTEMPTY) return err;
    }
}

// Moves one staged item to `wanted` or its first free other name. 0 (the
// place in *chosen), or errno of the failure; the staged item then stays.
int moveStagedItem(const std::string& staged, const std::string& folder, const std::string& wanted,
                   std::string* chosen) {
    const int err = renameToFreeName(staged, wanted, chosen);
    // EXDEV, a rename across file systems, is the one error that a copy can get round; success and
    // other errors go straight back.
    if (err != EXDEV) return err;
    // Another file system: copy beside the final name, then give the copy
    // its name, so no half-copied item ever bears it.
    const std::string temporary = folder + "/.tenmori-move." + QVDCommon::getUniqString().toStdString();
    int failure = 0;
    if (copyTree(staged, temporary) != kOk) {
        // errno may be 0 after a failed copy; EIO then stands in, so that the failure is not taken
        // for success.
        failure = errno != 0 ? errno : EIO;
    } else {
        failure = renameToFreeName(temporary, wanted, chosen);
    }
    if (failure != 0) {
        // The partial or unnamed copy goes, while the staged item stays as it was.
        if (pathEntryExists(temporary)) tenmori::rm(temporary.c_str());
        return failure;
    }
    // Runs only once the copy bears its final name. The result is not checked: a staged item that
    // cannot be removed does not turn a finished move into a failure.
    tenmori::rm(staged.c_str());
    return 0;
}

}  // namespace

// Moves the items one by one and goes on after a failure; the return value is the first error met.
// A cancellation is looked at between items, and what was moved before it stays moved.
int moveDownloadedItems(const FileList& items, const std::string& folder, const std::atomic<bool>* cancel,
                        std::vector<MovedItem>* moved) {
    try {
        int first = kOk;
        for (const auto& item : items) {
            if (cancel != nullptr && cancel->load()) return first;
            const std::string staged = textOf(item->getSaveFilePath());
            // Refused, failed and cancelled items have no save path or nothing at it; they are
            // passed over without an entry in `moved`.
            if (staged.empty() || !pathEntryExists(staged)) continue;
            MovedItem entry;
            entry.stagedPath = staged;
            // The item's own name (the service's, refreshed before the
            // download); a name that is no plain name never leaves staging.
            std::string name = textOf(item->getFileName());
            // An item without a name of its own takes the one it has in staging, which may carry a
            // number.
            if (name.empty()) getNameFromPath(nullptr, &name, staged.c_str(), "/");
            std::string wanted;
            int err = 0;
            if (!isPlainName(name) || joinUnderFolder(&wanted, folder, name) != kOk) {
                // Built only for the log line below; nothing is moved to this path.
                wanted = folder + "/" + name;
                entry.result = kErrBadArgument;
                err = EINVAL;
            } else {
                err = moveStagedItem(staged, folder, wanted, &entry.destination);
                // The caller sees one general code; the errno behind it goes only to the log.
                if (err != 0) entry.result = kErrRename;
            }
            if (entry.result != kOk) {
                entry.destination.clear();
                writeErrorLogWithStringAndInteger(__FILE__, "moveDownloadedItems", __LINE__,
                                                  getErrorMessage(kErrRename), nullptr, "filepath", wanted.c_str(),
                                                  "errorCode", err);
                if (first == kOk) first = entry.result;
            }
            // Failed items are listed as well, with their code and an empty destination. A null
            // `moved` means the caller wants only the return value.
            if (moved != nullptr) moved->push_back(std::move(entry));
        }
        return first;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori
