// The browser window's launchers and busy checks: what may run together,
// and how each worker gets its arguments.

#include <cerrno>

#include "browser/QVDFolderListWindowController.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/QVDTreeNode.h"
#include "ui/RunManagement.h"

namespace tenmori {

namespace {

// A launcher's own busy flag: set it unless it is set already (the second
// request of a kind is then dropped).
bool claim(WorkerState& state) {
    // Has to start as false on each call, because a failed exchange overwrites it with the value
    // it found.
    bool expected = false;
    // Test and set are one atomic operation, so of two callers just one gets true. The strong form
    // does not fail without cause, so a free slot is not taken for a busy one.
    return state.busy.compare_exchange_strong(expected, true);
}

// Starts an argument pack with the session ids as they are at launch. The pack is returned as
// non-const for the launcher to fill in and then passed on as a pointer to const, the form in
// which the workers take it.
template <class Args>
std::shared_ptr<Args> argsFor(const SessionIds& session) {
    auto args = std::make_shared<Args>();
    args->session = session;
    return args;
}

BrowserItem nodeItem(const QVDTreeNode* node) {
    // A null node becomes a default-constructed item, so the launchers can pass their node
    // argument on without a check.
    return node != nullptr ? BrowserItem::fromTreeNode(*node) : BrowserItem();
}

// The parent folder of an item as a move sees it: a node's parent node, a
// list item's parent copy.
const FileData* parentOf(const BrowserItem& item) {
    if (item.isTreeNode()) return item.getParentNodeFileData();
    // Null means that the parent is unknown, because the item has no record or its record has no
    // parent. asyncMove counts such an item as one that has to move.
    return item.getFileData() != nullptr ? item.getFileData()->getParentFileData() : nullptr;
}

// Compares the ids as text, as one side is made a std::string. A null on either side gives false,
// so two missing records do not count as the same folder.
bool sameId(const FileData* a, const FileData* b) {
    return a != nullptr && b != nullptr && std::string(a->getFileId()) == b->getFileId();
}

}  // namespace

// ---- busy checks ------------------------------------------------------------------

bool QVDFolderListWindowController::isCopying() const { return m_workers->copy.busy; }

// The flag is set in asyncMove before the worker is started, so this is true from the launch on
// and not just from the worker's first request.
bool QVDFolderListWindowController::isMoving() const { return m_workers->move.busy; }

// The download worker's notices, not the launcher's busy flag.
bool QVDFolderListWindowController::isDownloading() const { return m_bIsDownloading; }

bool QVDFolderListWindowController::isUploading() const { return m_workers->upload.busy; }

// The slot's name ends in an underscore because delete is a keyword in C++.
bool QVDFolderListWindowController::isDeleting() const { return m_workers->delete_.busy; }

// Keeps no flag of its own: it asks the restore management about each run window's restore. One
// that is running is enough, and without a management object nothing counts as running.
bool QVDFolderListWindowController::isRestoring() const {
    if (m_p_cRestoreManagement == nullptr) return false;
    for (const std::shared_ptr<RestoreRunWindow>& run :
         m_p_cRestoreManagement->getRestoreState2WindowControllerList()) {
        if (run == nullptr) continue;
        const std::string id = run->getClientRestoreId();
        // A run window without an id has no restore that could be asked about, so it does not
        // block anything.
        if (id.empty()) continue;
        // '0' is the one answer taken as not running; any other value makes the transfers wait.
        if (m_p_cRestoreManagement->checkExecRestore(id.c_str()) != '0') return true;
    }
    return false;
}

// Returns kOk if the launcher may go on, otherwise the code of the first activity found running.
// The launchers return that code to their caller unchanged and start nothing.
int QVDFolderListWindowController::transferGuard(const char* launcher) const {
    struct Step {
        // Checks are stored as member pointers, so the table needs no object and can be a
        // compile-time constant; the window is supplied at the call.
        bool (QVDFolderListWindowController::*check)() const;
        int code;
    };
    // The order decides which code is returned: with a copy and a delete both running, it is
    // kErrCopyInProgress. Rename, tag settings, new folder and restore points have no entry, so
    // they are held back by transfers but do not hold transfers back.
    static constexpr Step kGuard[] = {
        {&QVDFolderListWindowController::isCopying, kErrCopyInProgress},
        {&QVDFolderListWindowController::isMoving, kErrMoveInProgress},
        {&QVDFolderListWindowController::isDownloading, kErrDownloadInProgress},
        {&QVDFolderListWindowController::isUploading, kErrUploadInProgress},
        {&QVDFolderListWindowController::isRestoring, kErrRestoreInProgress},
        {&QVDFolderListWindowController::isDeleting, kErrDeleteInProgress},
    };
    for (const Step& step : kGuard) {
        if (!(this->*step.check)()) continue;
        // The launcher name is the caller's __func__, so the log tells which request was refused,
        // while __LINE__ belongs to this call.
        writeErrorLogWithInteger(__FILE__, launcher, __LINE__, getErrorMessage(step.code), nullptr, "errno", errno);
        return step.code;
    }
    return kOk;
}

// ---- launchers not guarded ------------------------------------------------------------

void QVDFolderListWindowController::asyncLogout() {
    // Not subject to transferGuard, so a logout can start while a transfer runs. A second logout
    // request is dropped while the first holds the slot.
    if (!claim(m_workers->logout)) return;
    runWorker(std::shared_ptr<const LogoutArgs>(argsFor<LogoutArgs>(sessionIds())),
              &QVDFolderListWindowController::bwLogout_DoWork,
              &QVDFolderListWindowController::bwLogout_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncOnlineStorageFolderList(QVDTreeNode* node) {
    // Set outright and not claimed: a request for another node is started as well and not dropped
    // while an earlier one is running.
    m_workers->onlineStorageFolderList.busy = true;
    auto args = argsFor<FolderListArgs>(sessionIds());
    args->node = nodeItem(node);
    runWorker(std::shared_ptr<const FolderListArgs>(args),
              &QVDFolderListWindowController::bwOnlineStorageFolderList_DoWork,
              &QVDFolderListWindowController::bwOnlineStorageFolderList_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncSecuritySpaceFolderList(QVDTreeNode* node) {
    // The two areas have separate slots, so loading folders in one has no effect on the flag of
    // the other.
    m_workers->securitySpaceFolderList.busy = true;
    auto args = argsFor<FolderListArgs>(sessionIds());
    args->node = nodeItem(node);
    runWorker(std::shared_ptr<const FolderListArgs>(args),
              &QVDFolderListWindowController::bwSecuritySpaceFolderList_DoWork,
              &QVDFolderListWindowController::bwSecuritySpaceFolderList_RunWorkerCompleted);
}

int QVDFolderListWindowController::asyncFileList(const FileData* fileData, bool addHistoryFlg, int newDispMode,
                                                 bool sleepFlg) {
    // A dropped request returns kOk too, so a caller cannot tell from the result whether a listing
    // was started. This test comes before the cancel below, so a dropped request leaves the
    // running thumbnails alone.
    if (m_workers->fileList.busy) return kOk;
    // The thumbnails of the list shown so far stop.
    m_workers->cancelFileListThumb();
    m_workers->fileList.busy = true;
    auto args = argsFor<FileListArgs>(sessionIds());
    // The worker reads this copy, so the caller's record may change or go away after the launch.
    args->fileData = copyFileData(fileData);
    args->addHistoryFlg = addHistoryFlg;
    args->newDispMode = newDispMode;
    args->sleepFlg = sleepFlg;
    runWorker(std::shared_ptr<const FileListArgs>(args), &QVDFolderListWindowController::bwFileList_DoWork,
              &QVDFolderListWindowController::bwFileList_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncFileListWithFileId(const char* fileId, bool addHistoryFlg, int newDispMode) {
    // A record with nothing but the id set stands for the folder, which lets a caller that knows
    // just the id use the same worker as asyncFileList.
    FileData folder;
    folder.setFileId(fileId);
    // Same slot as in asyncFileList, so the two launchers drop each other's requests and one
    // listing runs at a time.
    if (m_workers->fileList.busy) return kOk;
    m_workers->cancelFileListThumb();
    m_workers->fileList.busy = true;
    auto args = argsFor<FileListArgs>(sessionIds());
    // The record above is a local and is gone when this function returns, so the worker must get a
    // copy.
    args->fileData = copyFileData(&folder);
    args->addHistoryFlg = addHistoryFlg;
    args->newDispMode = newDispMode;
    args->sleepFlg = false;
    runWorker(std::shared_ptr<const FileListArgs>(args), &QVDFolderListWindowController::bwFileList_DoWork,
              &QVDFolderListWindowController::bwFileList_RunWorkerCompleted);
    return kOk;
}

// Left out of transferGuard: its worker reads tags and opens the dialog but changes nothing on the
// server. The change itself goes through asyncTagSettings, which is guarded.
int QVDFolderListWindowController::asyncTag(const BrowserItems& items) {
    if (!claim(m_workers->tag)) return kOk;
    auto args = argsFor<TagArgs>(sessionIds());
    args->items = items;
    runWorker(std::shared_ptr<const TagArgs>(args), &QVDFolderListWindowController::bwTag_DoWork,
              &QVDFolderListWindowController::bwTag_RunWorkerCompleted);
    return kOk;
}

void QVDFolderListWindowController::asyncFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall,
                                                       const std::string& fileId, int64_t page,
                                                       const BrowserItems& items) {
    // Packed before the busy test because the arguments may have to wait. The session ids are
    // therefore those of the request, not of the later start.
    auto args = argsFor<FileListThumbArgs>(sessionIds());
    // Both image lists are passed as plain pointers and not copied, so they must outlive the
    // batch, including the time it spends waiting.
    args->imageListLarge = imageListLarge;
    args->imageListSmall = imageListSmall;
    args->fileId = fileId;
    args->page = page;
    args->items = items;
    // With page 1 running, a request for page 2 waits; a request for page 3 then takes its place,
    // and no batch starts for page 2.
    if (m_workers->fileListThumb.busy) {
        // The batch that runs is for a page no longer shown (a new listing
        // has cancelled it, or this page came before it noticed): it stops,
        // and this page's batch starts when it has ended. Only the latest
        // page waits.
        m_pendingFileListThumb = std::move(args);
        // The waiting batch is stored before the running one is told to stop, so it is already in
        // place when that one ends.
        m_workers->cancelFileListThumb();
        return;
    }
    startFileListThumb(std::move(args));
}

// Call this when no batch is running. It resets the shared cancel flag, which would take back the
// cancel of a batch that has not stopped yet.
void QVDFolderListWindowController::startFileListThumb(std::shared_ptr<const FileListThumbArgs> args) {
    // The cancel that made room for this batch may still be set. Without the reset, the new batch
    // could see it and stop at once.
    m_workers->fileListThumb.cancellationPending = false;
    m_workers->fileListThumb.busy = true;
    runWorker(std::move(args), &QVDFolderListWindowController::bwFileListThumb_DoWork,
              &QVDFolderListWindowController::bwFileListThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncEachFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall,
                                                           const std::string& fileId, int64_t page,
                                                           const BrowserItem& item, bool retrieveAll) {
    // No busy flag is tested or set here, so requests for several items do not displace one
    // another. Each carries its own item, page and session ids.
    auto args = argsFor<EachFileListThumbArgs>(sessionIds());
    args->imageListLarge = imageListLarge;
    args->imageListSmall = imageListSmall;
    args->fileId = fileId;
    args->page = page;
    args->item = item;
    args->retrieveAll = retrieveAll;
    runWorker(std::shared_ptr<const EachFileListThumbArgs>(args),
              &QVDFolderListWindowController::bwEachFileListThumb_DoWork,
              &QVDFolderListWindowController::bwEachFileListThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncThumb(ImageList* imageList, const BrowserItems& items) {
    // Clears a cancel left over from an earlier run, which would otherwise end this one too. It
    // has to happen before runWorker, or the new worker could still see the old value.
    m_workers->thumb.cancellationPending = false;
    auto args = argsFor<ThumbArgs>(sessionIds());
    args->imageList = imageList;
    args->items = items;
    runWorker(std::shared_ptr<const ThumbArgs>(args), &QVDFolderListWindowController::bwThumb_DoWork,
              &QVDFolderListWindowController::bwThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncEachThumb(ImageList* imageList, QVDTreeNode* node, bool retrieveAll) {
    auto args = argsFor<EachThumbArgs>(sessionIds());
    args->imageList = imageList;
    // The node is packed as an item at launch, and a null node gives an empty item.
    args->node = nodeItem(node);
    args->retrieveAll = retrieveAll;
    runWorker(std::shared_ptr<const EachThumbArgs>(args), &QVDFolderListWindowController::bwEachThumb_DoWork,
              &QVDFolderListWindowController::bwEachThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::asyncDispError(int resultCode) {
    // The window comes forward before the worker is started, so it is already in front when the
    // error is shown. As nothing is claimed, a second error is not dropped while a first is on its
    // way.
    activateSelf();
    auto args = argsFor<DispErrorArgs>(sessionIds());
    args->resultCode = resultCode;
    runWorker(std::shared_ptr<const DispErrorArgs>(args), &QVDFolderListWindowController::bwDispError_DoWork,
              &QVDFolderListWindowController::bwDispError_RunWorkerCompleted);
}

// ---- guarded launchers ----------------------------------------------------------------

int QVDFolderListWindowController::asyncUpload(const std::vector<std::string>& pathList, const FileData* toFileData,
                                               const std::vector<std::string>* tags, int toControl) {
    // The guard must run before the claim. The other way round, isUploading() would find the flag
    // this very launch had set, and the upload would refuse itself with kErrUploadInProgress.
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    if (!claim(m_workers->upload)) return kOk;
    auto args = argsFor<UploadArgs>(sessionIds());
    args->pathList = pathList;
    args->toFileData = copyFileData(toFileData);
    // Without a tag list the pack keeps its default, an empty list, so the worker has no null to
    // deal with.
    if (tags != nullptr) args->tags = *tags;
    args->toControl = toControl;
    runWorker(std::shared_ptr<const UploadArgs>(args), &QVDFolderListWindowController::bwUpload_DoWork,
              &QVDFolderListWindowController::bwUpload_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncCopy(const BrowserItems& items, const FileData* toFileData, int fromControl,
                                             int toControl) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // From here on isCopying() is true and the guard refuses the other guarded launchers. That is
    // why nothing between the claim and runWorker may return early.
    if (!claim(m_workers->copy)) return kOk;
    auto args = argsFor<CopyArgs>(sessionIds());
    args->items = items;
    args->toFileData = copyFileData(toFileData);
    args->fromControl = fromControl;
    args->toControl = toControl;
    runWorker(std::shared_ptr<const CopyArgs>(args), &QVDFolderListWindowController::bwCopy_DoWork,
              &QVDFolderListWindowController::bwCopy_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncMove(const BrowserItems& items, const FileData* fromFileData,
                                             const FileData* toFileData, int fromControl, int toControl) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // Nothing to do when the destination is no folder, or when every item
    // lies in it already or is the destination itself.
    if (toFileData == nullptr || toFileData->getFolderFlg() != '1' || items.empty()) return kOk;
    // This check stands before the claim because its early return does not release a slot. Claimed
    // first, the slot would stay busy with no worker to clear it.
    bool anyMoves = false;
    for (const BrowserItem& item : items) {
        const FileData* parent = parentOf(item);
        // For destination D, an item lying in D and the item D itself do not move, while an item
        // with an unknown parent counts as moving. One moving item is enough to start the worker.
        if (parent == nullptr || (!sameId(toFileData, parent) && !sameId(toFileData, item.getFileData()))) {
            anyMoves = true;
            break;
        }
    }
    if (!anyMoves) return kOk;
    if (!claim(m_workers->move)) return kOk;
    auto args = argsFor<MoveArgs>(sessionIds());
    // The whole selection is passed on, including items that were found to be in place already;
    // the check above does not filter.
    args->items = items;
    args->fromFileData = copyFileData(fromFileData);
    args->toFileData = copyFileData(toFileData);
    args->fromControl = fromControl;
    args->toControl = toControl;
    // Taken at launch, so the worker has the mode of the list the move started from, even if the
    // list shows something else by the time it ends.
    args->fileListApiMode = fileListApiMode();
    runWorker(std::shared_ptr<const MoveArgs>(args), &QVDFolderListWindowController::bwMove_DoWork,
              &QVDFolderListWindowController::bwMove_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncDelete(const BrowserItems& items, const FileData* parentFileData,
                                               int fromControl) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // Sets the flag that isDeleting() reads, so the other guarded launchers are refused while the
    // delete holds its slot.
    if (!claim(m_workers->delete_)) return kOk;
    auto args = argsFor<DeleteArgs>(sessionIds());
    args->items = items;
    args->parentFileData = copyFileData(parentFileData);
    args->fromControl = fromControl;
    runWorker(std::shared_ptr<const DeleteArgs>(args), &QVDFolderListWindowController::bwDelete_DoWork,
              &QVDFolderListWindowController::bwDelete_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncRename(const BrowserItem& item, const std::string& fileName, int fromControl) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // A rename has no entry in the guard's table, so this claim is what stops a second one. That
    // request is dropped and returns kOk, not an error.
    if (!claim(m_workers->rename)) return kOk;
    auto args = argsFor<RenameArgs>(sessionIds());
    // The item still carries its old name and path. bwRename_ProgressChanged needs them to find
    // the node in the tree.
    args->item = item;
    args->fileName = fileName;
    args->fromControl = fromControl;
    runWorker(std::shared_ptr<const RenameArgs>(args), &QVDFolderListWindowController::bwRename_DoWork,
              &QVDFolderListWindowController::bwRename_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncTagSettings(const BrowserItems& items, const std::vector<std::string>& tags) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    if (!claim(m_workers->tagSettings)) return kOk;
    auto args = argsFor<TagSettingsArgs>(sessionIds());
    args->items = items;
    // An empty list is a valid request: the worker then deletes the tags the items have and adds
    // none.
    args->tags = tags;
    runWorker(std::shared_ptr<const TagSettingsArgs>(args), &QVDFolderListWindowController::bwTagSettings_DoWork,
              &QVDFolderListWindowController::bwTagSettings_RunWorkerCompleted);
    return kOk;
}

// Fills the part that the plain and the generation download have in common. The two backup folder
// lists are copied as well, so the run keeps working with the folders known at launch, whatever
// happens to the window's own lists.
void QVDFolderListWindowController::packDownloadRun(DownloadRunArgs* args, const FileData* fileData,
                                                    const BrowserItems& items, const std::string& downloadPath) const {
    args->fileData = copyFileData(fileData);
    args->items = items;
    args->downloadPath = downloadPath;
    args->autobackupfolderList = copyFileList(m_p_cAutobackupfolderList);
    args->manualbackupfolderList = copyFileList(m_p_cManualbackupfolderList);
}

int QVDFolderListWindowController::asyncDownload(const FileData* fileData, const BrowserItems& items,
                                                 const std::string& downloadPath, const std::string& targetDate) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // The guard's download check reads a flag driven by the worker's notices, so it can still be
    // false just after a launch. This claim covers that gap, and a second request is dropped with
    // kOk.
    if (!claim(m_workers->download)) return kOk;
    auto args = argsFor<DownloadArgs>(sessionIds());
    packDownloadRun(args.get(), fileData, items, downloadPath);
    args->targetDate = targetDate;
    // A download from the generation-download screen takes the items as
    // they were listed; the flag is read here, where it is written.
    args->refresh = !m_bGenerationDownloadFlg.load();
    runWorker(std::shared_ptr<const DownloadArgs>(args), &QVDFolderListWindowController::bwDownload_DoWork,
              &QVDFolderListWindowController::bwDownload_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncCreateFolder(const FileData* parentFileData, int fromControl,
                                                     const std::string& fileName) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    if (!claim(m_workers->createFolder)) return kOk;
    auto args = argsFor<CreateFolderArgs>(sessionIds());
    // Without a parent record, bwCreateFolder_DoWork ends before its first request and reports no
    // error.
    args->parentFileData = copyFileData(parentFileData);
    args->fromControl = fromControl;
    args->fileName = fileName;
    runWorker(std::shared_ptr<const CreateFolderArgs>(args), &QVDFolderListWindowController::bwCreateFolder_DoWork,
              &QVDFolderListWindowController::bwCreateFolder_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncLoadRestorePoint(const FileData* fileData, int procMode) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // The slot stays claimed while the restore screens are open, because they run modally inside
    // the worker's progress step. A further request in that time is dropped.
    if (!claim(m_workers->restorePoint)) return kOk;
    auto args = argsFor<RestorePointArgs>(sessionIds());
    args->fileData = copyFileData(fileData);
    // Not interpreted here: bwRestorePoint_ProgressChanged uses it to choose the screen after the
    // points have been loaded.
    args->procMode = procMode;
    runWorker(std::shared_ptr<const RestorePointArgs>(args), &QVDFolderListWindowController::bwRestorePoint_DoWork,
              &QVDFolderListWindowController::bwRestorePoint_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncGetFileDetail(const FileData* fileData, int procMode) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // A second detail request is dropped while the first is running, even if it is for another
    // item or procMode.
    if (!claim(m_workers->getFileDetail)) return kOk;
    auto args = argsFor<GetFileDetailArgs>(sessionIds());
    args->fileData = copyFileData(fileData);
    args->procMode = procMode;
    runWorker(std::shared_ptr<const GetFileDetailArgs>(args), &QVDFolderListWindowController::bwGetFileDetail_DoWork,
              &QVDFolderListWindowController::bwGetFileDetail_RunWorkerCompleted);
    return kOk;
}

int QVDFolderListWindowController::asyncGenerationDownload(const FileData* fileData, const BrowserItems& items,
                                                           const std::string& downloadPath,
                                                           const std::string& generationNumber,
                                                           int64_t generationFileSize) {
    if (const int rc = transferGuard(__func__); rc != kOk) return rc;
    // Shares the slot with asyncDownload, so a plain and a generation download cannot hold it at
    // the same time.
    if (!claim(m_workers->download)) return kOk;
    auto args = argsFor<GenerationDownloadArgs>(sessionIds());
    // Has to come before the change of size below, which works on the items inside the pack. The
    // caller's items keep their own size.
    packDownloadRun(args.get(), fileData, items, downloadPath);
    // The first item is downloaded in the generation's size.
    if (!args->items.empty() && args->items.front().getFileData() != nullptr) {
        // An item's record is read-only, so the size is set on a copy and a new item is built from
        // it.
        FileData sized;
        sized.copy(args->items.front().getFileData());
        sized.setFileSize(generationFileSize);
        // The right side is evaluated before the assignment, so kind() is still that of the old
        // item, and the new one keeps it.
        args->items.front() = BrowserItem::fromFileData(sized, args->items.front().kind());
    }
    args->generationNumber = generationNumber;
    args->generationFileSize = generationFileSize;
    runWorker(std::shared_ptr<const GenerationDownloadArgs>(args),
              &QVDFolderListWindowController::bwGenerationDownload_DoWork,
              &QVDFolderListWindowController::bwGenerationDownload_RunWorkerCompleted);
    return kOk;
}

}  // namespace tenmori
