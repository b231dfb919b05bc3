/*
 * Sends local files and folders into a target folder of the service, several files at once, and
 * sums up how it went. run builds the item list, hands each item to a pool thread and waits for
 * them all. Each worker looks up the service id of the folder above its item, uploads the item
 * below that id and, for a folder, records the new id for the items inside. This works only
 * because a folder is sent alone, before its contents. Outcomes go into atomic counters, from
 * which run picks its return code after the last worker; the folder ids and the twins have a mutex
 * each.
 */
#include "browser/engine/UploadManager.h"

#include <algorithm>
#include <new>

#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "api/ApiTransfer.h"
#include "browser/engine/UploadTargets.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "core/TextHelpers.h"
#include "core/TransferPool.h"
#include "ui/SessionEnd.h"

namespace tenmori {
namespace {

constexpr std::chrono::milliseconds kCancelPoll{100};

// Null becomes "", since building a std::string from a null pointer is undefined; callers then
// need to test only for empty.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// Splits at commas without trimming and skips empty pieces: "a,,b" gives the two tags "a" and "b",
// and "" gives none. When a tag is refused, the ones added before it stay in the list.
int makeUploadTagList(TagList* tagList, const std::string& tags) {
    if (tagList == nullptr) return kErrBadArgument;
    size_t start = 0;
    // The bound includes the size so that the last piece needs no comma behind it. For "a" the
    // comma is taken as 1, the tag is added, start becomes 2 and the loop ends.
    while (start <= tags.size()) {
        size_t comma = tags.find(',', start);
        if (comma == std::string::npos) comma = tags.size();
        if (comma > start) {
            TagData tag;
            tag.setTagName(tags.substr(start, comma - start).c_str());
            const int rc = tagList->addTagData(&tag);
            if (rc != kOk) return rc;
        }
        start = comma + 1;
    }
    return kOk;
}

// What one call of run shares with its items.
struct UploadManager::Run {
    Run(TransferSlots& slotsOfRun, int control) : toControl(control), transfers(slotsOfRun) {}
    FileData target;
    TagList tags;
    // Keyed by the item's index in the list, with the path of the item holding the name as value.
    // Filled before the pool starts and only read afterwards, so the workers need no lock for it.
    UploadNameTwins twins;
    int toControl = 0;
    // Belongs to the manager, not to the run, so getCounts can still read it after run has
    // returned.
    TransferSlots& transfers;
};

UploadManager::UploadManager(std::shared_ptr<ConnectSettings> connectSettings, const ClientData& clientData,
                             const LoginData& loginData, const std::atomic<bool>* cancel)
    : connectSettings_(std::move(connectSettings)), cancel_(cancel), slots_(std::make_unique<TransferSlots>()) {
    clientData_.copy(&clientData);
    login_.copy(&loginData);
    // Taken once from the copied login: later changes to the caller's login do not reach this
    // engine.
    sessionId_ = textOf(login_.getSessionId());
}

UploadManager::~UploadManager() = default;

// The counters are read one after another without a common lock, so a call during a run gives no
// exact snapshot. completed is read before started so that it cannot come out larger.
UploadManager::Counts UploadManager::getCounts() const {
    Counts counts;
    counts.items = items_.load();
    counts.completed = slots_->completed();
    counts.started = slots_->started();
    counts.succeeded = succeeded_.load();
    counts.failed = failed_.load();
    counts.cancelled = cancelled_.load();
    counts.noAuthority = noAuthority_.load();
    counts.prohibitedFolderName = prohibitedFolderName_.load();
    counts.viewOnly = viewOnly_.load();
    counts.editing = editing_.load();
    counts.nameTaken = nameTaken_.load();
    return counts;
}

std::vector<UploadManager::NameTwin> UploadManager::nameTwins() const {
    std::vector<std::pair<int64_t, NameTwin>> sorted;
    {
        std::lock_guard lock(twinsMutex_);
        sorted = twins_;
    }
    // Workers append twins in the order they get to them; sorting by item index restores the order
    // of the list.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NameTwin> twins;
    twins.reserve(sorted.size());
    for (auto& [index, twin] : sorted) twins.push_back(std::move(twin));
    return twins;
}

// Raises only the twin count; the item also counts as failed, through the outcome its caller
// returns. Twins do not influence run's return code, so they show only in the counts and in
// nameTwins.
void UploadManager::refuseTwin(int64_t index, const std::string& path, const std::string& heldBy) {
    writeLogWithValues(kLogLevelError, TM_LOG_HERE, getErrorMessage(kErrUploadNameTaken), nullptr, "filepath",
                       path.c_str(), "sameNameAs", heldBy.c_str());
    nameTaken_.fetch_add(1);
    std::lock_guard lock(twinsMutex_);
    twins_.emplace_back(index, NameTwin{path, heldBy});
}

// False leaves id untouched. True may also deliver kUploadSkippedFolder, so the caller must check
// for that before using the id as a parent.
bool UploadManager::lookUpParent(const std::string& folder, std::string* id) {
    std::lock_guard lock(folderIdsMutex_);
    auto it = folderIds_.find(folder);
    if (it == folderIds_.end()) return false;
    *id = it->second;
    return true;
}

void UploadManager::rememberFolder(const std::string& folder, const std::string& id) {
    std::lock_guard lock(folderIdsMutex_);
    folderIds_[folder] = id;
}

int UploadManager::run(const std::vector<std::string>& paths, const FileData& target, const std::string& tags,
                       int toControl) {
    if (cancelled()) return kOk;
    try {
        {
            std::lock_guard lock(folderIdsMutex_);
            // Ids and skip marks of an earlier run must not decide where this run's items go.
            folderIds_.clear();
        }
        {
            std::lock_guard lock(twinsMutex_);
            twins_.clear();
        }
        MultiplicityData multiplicity;
        api::getMultiplicity(&multiplicity, connectSettings_.get(), &clientData_);
        const int parallel = multiplicity.getTransferCount();
        if (cancelled()) return kOk;

        Run run(*slots_, toControl);
        run.target.copy(&target);
        int rc = makeUploadTagList(&run.tags, tags);
        if (rc != kOk) return rc;
        BackupFileList items;
        rc = searchUploadTargetFile(&items, paths, cancel_, &run.twins);
        if (rc != kOk) return rc;
        items_.store(items.getCount());
        // An item counts as top level when its path equals a chosen path character for character.
        const std::unordered_set<std::string> chosen(paths.begin(), paths.end());

        {
            TransferPool pool(parallel);
            for (int64_t i = 0; i < items.getCount(); ++i) {
                if (cancelled()) break;
                const BackupFileData* item = items.getBackupFileData(i);
                // With parallel 4 and the items folder, folder, file, file, the limits are 1, 1, 1
                // and 4: the first file still waits for the second folder, whose id it may need.
                const bool afterFolder = i > 0 && items.getBackupFileData(i - 1)->getFolderFlg();
                // Folders one at a time, each alone; the first file behind
                // them waits until the last folder is made.
                const int64_t limit = item->getFolderFlg() || afterFolder ? 1 : parallel;
                if (!run.transfers.waitForSlot(limit, cancel_, kCancelPoll)) break;
                const bool topLevel = chosen.count(textOf(item->getFilePath())) != 0;
                // Counted here and not in the worker; otherwise the next waitForSlot could pass
                // before the worker had begun, and a folder would no longer be alone.
                run.transfers.start();
                pool.submit([this, &run, i, item, topLevel] { bwEachUpload_DoWork(run, i, *item, topLevel); });
            }
            // The target, the items and the tags are shared with the
            // workers: they are let go only when no worker runs any more.
            run.transfers.waitUntilIdle();
        }

        if (cancelled()) return kOk;
        const int64_t count = items.getCount();
        // The order sets the priority when several kinds of failure occurred. With 3 items, 3
        // unreadable ones give kErrUploadNoneReadable; 1 unreadable and 2 refused names give
        // kErrUploadSomeUnreadable.
        if (count > 0 && noAuthority_.load() >= count) return kErrUploadNoneReadable;
        if (noAuthority_.load() >= 1) return kErrUploadSomeUnreadable;
        if (prohibitedFolderName_.load() >= 1) return kErrUploadNameRefused;
        if (editing_.load() >= 1) return kErrUploadTargetEditing;
        if (viewOnly_.load() >= 1) return kErrUploadTargetViewOnly;
        return lastError_.load();
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "bwUpload_DoWork", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

void UploadManager::bwEachUpload_DoWork(Run& run, int64_t index, const BackupFileData& item, bool topLevel) {
    // Starts as Failed so that an item that runs out of memory is still counted. finishItem has to
    // follow in that case too, or the slot would stay taken and waitUntilIdle would keep waiting.
    Outcome outcome = Outcome::Failed;
    try {
        outcome = uploadItem(run, index, item, topLevel);
    } catch (const std::bad_alloc&) {
        lastError_.store(kErrNoMemory);
    }
    finishItem(run, outcome);
}

void UploadManager::finishItem(Run& run, Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeded:
            succeeded_.fetch_add(1);
            break;
        case Outcome::Failed:
            failed_.fetch_add(1);
            break;
        case Outcome::Cancelled:
            cancelled_.fetch_add(1);
            break;
    }
    run.transfers.finish();
    // The pool is joined before run returns, so this still runs within it.
    if (progress_) {
        // The counts are taken inside the lock, so callbacks come one at a time and their numbers
        // never go backwards.
        std::lock_guard lock(progressMutex_);
        progress_(getCounts());
    }
}

UploadManager::Outcome UploadManager::uploadItem(Run& run, int64_t index, const BackupFileData& item, bool topLevel) {
    if (cancelled()) return Outcome::Cancelled;
    const std::string path = textOf(item.getFilePath());
    const bool folder = item.getFolderFlg();
    std::string directory;
    std::string name;
    getNameFromPath(&directory, &name, path.c_str(), "/");
    std::string parentId;
    // A chosen item's own folder is not part of the upload and has no recorded id, so the item
    // goes directly into the target.
    if (!lookUpParent(directory, &parentId)) parentId = textOf(run.target.getFileId());
    if (parentId.empty() || parentId == kUploadSkippedFolder) {
        // The folder above could not be made: nothing is sent for what it
        // would have held, and that goes for everything below it too.
        if (folder) rememberFolder(path, kUploadSkippedFolder);
        return Outcome::Failed;
    }
    // A twin would land on the name of the item that holds it: it is not
    // sent, nor is anything below it.
    if (const auto twin = run.twins.find(index); twin != run.twins.end()) {
        if (folder) rememberFolder(path, kUploadSkippedFolder);
        refuseTwin(index, path, twin->second);
        return Outcome::Failed;
    }

    std::string newId;
    bool noPermission = false;
    bool badName = false;
    ErrorInfo errorInfo;
    const int rc = api::uploadPath(&newId, &noPermission, &badName, connectSettings_.get(), &clientData_,
                                   sessionId_.c_str(), parentId.c_str(), path.c_str(), &run.tags, cancel_, &errorInfo);
    // Tested before the other codes so that a cancellation is neither logged as an error nor
    // stored in lastError_.
    if (rc == kErrCancelled) {
        if (folder) rememberFolder(path, kUploadSkippedFolder);
        return Outcome::Cancelled;
    }
    if (rc != kOk) {
        if (folder) rememberFolder(path, kUploadSkippedFolder);
        // The kinds with a counter of their own reach run's result through it; only the remaining
        // codes are stored in lastError_, where a later failure replaces an earlier one.
        if (rc == kErrNoReadPermission || noPermission) {
            noAuthority_.fetch_add(1);
        } else if (rc == kErrNameRefused || badName) {
            prohibitedFolderName_.fetch_add(1);
        } else if (rc == kErrTargetViewOnly) {
            viewOnly_.fetch_add(1);
            errorInfo.writeLog();
        } else if (rc == kErrSameNameEditing) {
            editing_.fetch_add(1);
            errorInfo.writeLog();
        } else {
            errorInfo.writeLog();
            forgetTerminalAuthId(rc, connectSettings_.get());
            lastError_.store(rc);
        }
        return Outcome::Failed;
    }
    if (cancelled()) {
        // uploadPath stops a file before its next chunk with 0 when the
        // cancel is set, so a file may be incomplete here: whatever ended
        // under a pending cancel counts as cancelled. A folder was made, but
        // what it holds will not follow.
        if (folder) rememberFolder(path, newId);
        return Outcome::Cancelled;
    }
    // Must happen before finishItem frees the slot, because the next item may start at once and
    // look this id up.
    if (folder) rememberFolder(path, newId);

    if (topLevel && itemAdded_) {
        auto record = std::make_unique<FileData>();
        const int detail = api::getFileOrSecuritybackupFileDetail(record.get(), connectSettings_.get(), &clientData_,
                                                                  &login_, sessionId_.c_str(), newId.c_str());
        // The upload itself is done by now, so a failed detail request only means that no record
        // is handed out; the item still counts as succeeded.
        if (detail != kOk) {
            forgetTerminalAuthId(detail, connectSettings_.get());
        } else if (!cancelled()) {
            record->setParentFileData(&run.target);
            // Runs on the worker thread without a lock, so calls for several files can overlap.
            // The callback takes over the record.
            itemAdded_(std::move(record), run.toControl);
        }
    }
    return Outcome::Succeeded;
}

}  // namespace tenmori
