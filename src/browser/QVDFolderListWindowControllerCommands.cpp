// The context-menu commands and keys, thumbnails and the loaders: error
// display, one list item, backup folders, root folders, and the keyword
// search inside the sync-folder root.

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "api/ApiRootFolders.h"
#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiSession.h"
#include "api/ApiStorage.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/FormTable.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/PowerEvents.h"
#include "storage/ConnectSettings.h"
#include "ui/ApplicationDelegate.h"
#include "ui/CellText.h"
#include "ui/ItemThumbnail.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCommon.h"
#include "ui/QVDItemView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/SessionEnd.h"
#include "ui/SyncFolderSearch.h"

namespace tenmori {

namespace {

// Edge of the box, in pixels, that small icons are fitted into. The aspect ratio is kept, so a
// 100x50 picture becomes 20x10, not 20x20.
constexpr int kSmallIconSize = 20;
// Image key of an item whose picture has not been fetched yet. The start steps below compare
// against it: once an item has another key, a batch no longer fetches a picture for it.
const char* const kPlaceholderKey = "default";

// Fetches the picture of an item (ui/ItemThumbnail.h).
int fetchThumbnail(BinaryData* data, const FileData& file, ConnectSettings* connectSettings, ClientData* clientData,
                   const SessionIds& session) {
    // The session id comes from the caller's SessionIds, taken when the work was started, and not
    // from the window's current state.
    return fetchItemThumbnail(data, file.getFileId(), file.getThumbUrl(), file.isSecuritySpace(), connectSettings,
                              clientData, session.sessionId.c_str());
}

// The key an item's picture goes under once fetched (empty when the bytes
// form a picture and the caller names the key).
QString fixedThumbKey(const FileData& file, bool isPicture) {
    // These two cases come before the picture test, so such folders keep their shared key even
    // when the fetched bytes do form a picture.
    if (file.getParentFileType() == '8' && file.isInManualbackupfolder()) return QStringLiteral("ManualUserFolder");
    if (file.getFileType() == '3') return QStringLiteral("AutoUserFolder");
    if (isPicture) return QString();
    // Reached only without a usable picture: the item falls back to the general folder or file
    // key.
    return file.getFolderFlg() == '1' ? QStringLiteral("dir") : QStringLiteral("file");
}

// Waits until fewer than `limit` per-item workers of the batch run; false
// when the batch was cancelled meanwhile.
bool waitForSlot(ThumbWake& wake, const ThumbBatchCounters& counters, int limit, const std::atomic<bool>& cancel) {
    // With a limit of 3, 5 started and 2 completed leave 3 running, so the batch waits; a third
    // completion leaves 2 and the next item may start. Cancelling ends the wait too, hence the
    // bool result that callers must test.
    return wake.waitUntil(cancel, [&] { return counters.started - counters.completed < limit; });
}

// Waits until every per-item worker the batch started has ended, or the
// batch is cancelled (its late workers then count in this batch only).
void waitForLast(ThumbWake& wake, const ThumbBatchCounters& counters, const std::atomic<bool>& cancel) {
    // Compares the batch's own two counters, so an item that was counted as started but never
    // counted as completed would hold the batch here until it is cancelled.
    wake.waitUntil(cancel, [&] { return counters.started == counters.completed; });
}

// A per-item worker of a batch has ended: its batch may go on.
void countCompleted(ThumbWake& wake, ThumbBatchCounters* counters) {
    // Null counters mean that the request belongs to no batch, so nobody waits for it.
    if (counters == nullptr) return;
    // The count is raised before the wake-up, because a woken waiter tests the counters at once
    // and would otherwise go back to sleep on the old value.
    ++counters->completed;
    wake.notify();
}

// The node of a tree whose record has that file id (depth first).
QVDTreeNode* findNodeById(const QVDTreeNode::Nodes& nodes, const char* fileId) {
    // The pointer returned belongs to the tree and is valid only as long as the node is. That is
    // why workers carry a BrowserItem and the node is looked up again on the GUI thread when a
    // result arrives.
    for (const auto& node : nodes) {
        // A node without a record cannot match, but its children are still searched below.
        if (node->getFileData() != nullptr && std::strcmp(node->getFileData()->getFileId(), fileId) == 0) {
            return node.get();
        }
        if (QVDTreeNode* found = findNodeById(node->children(), fileId)) return found;
    }
    return nullptr;
}

// The first node (depth first) with that title.
QVDTreeNode* findNodeByTitle(const QVDTreeNode::Nodes& nodes, const QString& title) {
    // Titles need not be unique: a parent is tested before its children and earlier siblings
    // before later ones, and the first match wins.
    for (const auto& node : nodes) {
        if (node->title() == title) return node.get();
        if (QVDTreeNode* found = findNodeByTitle(node->children(), title)) return found;
    }
    return nullptr;
}

}  // namespace

// ==== Error display ==================================================================

void QVDFolderListWindowController::bwDispError_DoWork(const std::shared_ptr<const DispErrorArgs>& args) {
    // Shown on the GUI thread through the browser's error rule, so a code
    // that ends the session closes the browser here as everywhere.
    if (m_workers->dispError.cancellationPending || args->resultCode == kOk) return;
    // Only the number goes into the step, so the step does not depend on the argument block.
    const int code = args->resultCode;
    progressStep([this, code] { errorRule(code); });
}

// Clearing on completion makes the worker ready for the next error, whether or not one was shown.
void QVDFolderListWindowController::bwDispError_RunWorkerCompleted(const std::shared_ptr<const DispErrorArgs>&) {
    m_workers->dispError.clear();
}

// ==== Thumbnails =====================================================================

bool QVDFolderListWindowController::showsListing(const std::string& folderId, int64_t page) const {
    // A page below 1 means that the request is not tied to a listing, so its result is welcome
    // whatever is shown. The refresh of a single row uses this by passing page 0.
    if (page < 1) return true;
    // Folder and page must both match. A picture fetched for page 2 is dropped once the user has
    // moved to page 3 or to another folder.
    return m_p_cFileListFileData != nullptr && folderId == m_p_cFileListFileData->getFileId() && page == m_lCurrentPage;
}

// Runs on a worker and touches no widget: it paces the batch and posts each item to the GUI
// thread, where startEachFileListThumb decides whether it is still wanted and starts its own
// worker. That worker reports back through the shared counters and thumbWake, which lets this loop
// go on.
void QVDFolderListWindowController::bwFileListThumb_DoWork(const std::shared_ptr<const FileListThumbArgs>& args) {
    const std::atomic<bool>& cancel = m_workers->fileListThumb.cancellationPending;
    if (cancel) return;
    // The number of pictures fetched at once follows the limit for parallel transfers instead of
    // having one of its own.
    const int limit = parallelTransferCount(m_p_cConnectSettings, m_p_cClientData);
    if (cancel || args->items.empty()) return;
    // The lists start again from the built-in pictures.
    postCompletion([this, args] { initFileListImageList(args->imageListLarge, args->imageListSmall); });
    // Shared ownership, because after a cancel this method returns while item workers may still be
    // running; they go on counting in this object and cannot disturb the next batch.
    auto counters = std::make_shared<ThumbBatchCounters>();
    for (const BrowserItem& item : args->items) {
        if (!waitForSlot(m_workers->thumbWake, *counters, limit, cancel)) return;
        // Counted here and not when the worker really starts: a start that is still waiting in the
        // GUI queue already takes a slot, so the loop cannot post more than the limit allows.
        ++counters->started;
        auto each = std::make_shared<EachFileListThumbArgs>();
        each->session = args->session;
        each->imageListLarge = args->imageListLarge;
        each->imageListSmall = args->imageListSmall;
        each->fileId = args->fileId;
        // Folder id and page travel with each item, so that both the start and the arrival can
        // check whether this listing is still shown.
        each->page = args->page;
        each->item = item;
        // Marks the item as part of a batch; only then does its worker report its end to the
        // counters.
        each->retrieveAll = true;
        each->counters = counters;
        // Must run after the posted reset of the image lists above, since a reset that came later
        // would drop pictures already inserted.
        postCompletion([this, each] { startEachFileListThumb(each); });
    }
    waitForLast(m_workers->thumbWake, *counters, cancel);
}

void QVDFolderListWindowController::bwFileListThumb_RunWorkerCompleted(
    const std::shared_ptr<const FileListThumbArgs>&) {
    // The window's own counts start again at zero; the batch loop itself waits on its
    // ThumbBatchCounters, not on these.
    m_iEachFileListThumbStartedCount = 0;
    m_iEachFileListThumbCompletedCount = 0;
    // The finished batch is cleared away before a waiting one is started, so the new batch does
    // not meet the old one's state.
    m_workers->fileListThumb.clear();
    // The page shown meanwhile gets its pictures now.
    if (m_pendingFileListThumb != nullptr) startFileListThumb(std::move(m_pendingFileListThumb));
}

// A per-item worker of a batch starts (GUI thread): only for an item that
// still shows the placeholder on the page the batch was made for.
void QVDFolderListWindowController::startEachFileListThumb(std::shared_ptr<EachFileListThumbArgs> args) {
    // The row is looked up by file id at this moment, since the list may have been refilled
    // between the posting and this step. An item without a record, or whose row is gone, is not
    // wanted.
    const FileData* file = args->item.getFileData();
    QVDListViewItem* row = file != nullptr && views.arrayController != nullptr
                               ? views.arrayController->findItem(file->getFileId())
                               : nullptr;
    const bool wanted = row != nullptr && row->imageKey() == QLatin1String(kPlaceholderKey) &&
                        showsListing(args->fileId, args->page) && !m_workers->fileListThumb.cancellationPending;
    if (!wanted) {
        // A dropped item was already counted as started. Without this count its slot would stay
        // taken and the batch would wait for a worker that never runs.
        countCompleted(m_workers->thumbWake, args->counters.get());
        return;
    }
    runWorker(std::shared_ptr<const EachFileListThumbArgs>(std::move(args)),
              &QVDFolderListWindowController::bwEachFileListThumb_DoWork,
              &QVDFolderListWindowController::bwEachFileListThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::bwEachFileListThumb_DoWork(
    const std::shared_ptr<const EachFileListThumbArgs>& args) {
    // This works on the item's own record, not on the row, because rows belong to the GUI thread.
    const FileData* file = args->item.getFileData();
    if (!m_workers->fileListThumb.cancellationPending && file != nullptr) {
        BinaryData data;
        const int rc = fetchThumbnail(&data, *file, m_p_cConnectSettings, m_p_cClientData, args->session);
        // The flag is tested again after the fetch, as the batch may have been cancelled during
        // it; a picture that arrives then is dropped without being decoded.
        if (rc == kOk && !m_workers->fileListThumb.cancellationPending) {
            const std::string_view bytes = data.view();
            QImage image;
            // Decoding is done here to spare the GUI thread. QImage may be used on a worker, while
            // the QPixmap is made only after the post. Bytes that are no picture leave a null
            // image, which the receiving step turns into the general folder or file key.
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
            postCompletion([this, args, image] { fileListThumbArrived(*args, true, image); });
        } else if (rc != kOk) {
            // Silent: the item keeps its placeholder. A refused terminal key
            // is forgotten; the next request of another worker ends the
            // session through its own rule.
            forgetTerminalAuthId(rc, m_p_cConnectSettings);
        }
    }
    // Stands outside the test above so that it is reached after a success, a failure and a cancel
    // alike; each started item must be counted exactly once.
    if (args->retrieveAll) countCompleted(m_workers->thumbWake, args->counters.get());
}

// Nothing is left to do: the result was posted and the end was counted by the worker method
// itself.
void QVDFolderListWindowController::bwEachFileListThumb_RunWorkerCompleted(
    const std::shared_ptr<const EachFileListThumbArgs>&) {}

// Runs on the GUI thread and gives one row its picture. All conditions are checked again, because
// folder, page and rows may have changed during the fetch; a late picture is then dropped
// silently.
void QVDFolderListWindowController::fileListThumbArrived(const EachFileListThumbArgs& args, bool received,
                                                         const QImage& image) {
    if (!showsListing(args.fileId, args.page)) return;
    const FileData* file = args.item.getFileData();
    if (file == nullptr || views.arrayController == nullptr || args.imageListLarge == nullptr ||
        args.imageListSmall == nullptr) {
        return;
    }
    QVDListViewItem* row = views.arrayController->findItem(file->getFileId());
    if (row == nullptr) return;
    const bool isPicture = received && !image.isNull();
    QString key = fixedThumbKey(*file, isPicture);
    // An empty key means a real picture of the item's own. It is stored under the file id, so two
    // files never share an entry, unlike those with fixed keys.
    if (key.isEmpty()) {
        key = QString::fromUtf8(file->getFileId());
        const QPixmap large = QPixmap::fromImage(image);
        args.imageListLarge->insert(key, large);
        args.imageListSmall->insert(
            key, large.scaled(kSmallIconSize, kSmallIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Compared by address: the controller is handed the list again only if the picture went
        // into the window's own small list, not into some other list the caller supplied.
        if (args.imageListSmall == &m_pa_htImageListFileListSmall) {
            views.arrayController->setImageList(m_pa_htImageListFileListSmall);
        }
    }
    row->setImageKey(key);
    // For a fixed key nothing was inserted above, so the picture must already be in the list from
    // the built-in ones.
    row->setThumb(args.imageListLarge->value(key));
    // The text for the name cell is joined from file name and image key, so it must be rebuilt
    // whenever the key changes.
    row->setFileNameThumb(joinCellText(row->fileName(), key));
    if (views.collectionViewFileList != nullptr) views.collectionViewFileList->update();
}

// Works like bwFileListThumb_DoWork, but for tree nodes and under its own cancel flag. Both
// batches sleep on the same thumbWake; a wake-up meant for the other one does no harm, since each
// tests its own counters again before it goes on.
void QVDFolderListWindowController::bwThumb_DoWork(const std::shared_ptr<const ThumbArgs>& args) {
    const std::atomic<bool>& cancel = m_workers->thumb.cancellationPending;
    if (cancel) return;
    const int limit = parallelTransferCount(m_p_cConnectSettings, m_p_cClientData);
    auto counters = std::make_shared<ThumbBatchCounters>();
    for (const BrowserItem& node : args->items) {
        // On a cancel the items not yet posted are skipped, and the method does not wait for the
        // workers already running.
        if (!waitForSlot(m_workers->thumbWake, *counters, limit, cancel)) return;
        ++counters->started;
        auto each = std::make_shared<EachThumbArgs>();
        each->session = args->session;
        each->imageList = args->imageList;
        each->node = node;
        each->retrieveAll = true;
        each->counters = counters;
        postCompletion([this, each] { startEachThumb(each); });
    }
    waitForLast(m_workers->thumbWake, *counters, cancel);
}

void QVDFolderListWindowController::bwThumb_RunWorkerCompleted(const std::shared_ptr<const ThumbArgs>&) {
    m_iEachThumbStartedCount = 0;
    m_iEachThumbCompletedCount = 0;
    // The flag is lowered only when the batch has ended, so the cancel stays visible to the loop
    // until then.
    m_workers->thumb.cancellationPending = false;
}

// A per-node worker of a tree batch starts (GUI thread): only for a node
// that still shows the placeholder.
void QVDFolderListWindowController::startEachThumb(std::shared_ptr<EachThumbArgs> args) {
    const FileData* file = args->node.getFileData();
    QVDTreeNode* node = nullptr;
    // A node can sit in either tree. The online storage is searched first, and the second tree
    // only if the first has no match.
    for (QVDTreeController* tree : {views.treeControllerOnlineStorage, views.treeControllerSecuritySpace}) {
        if (node == nullptr && tree != nullptr && file != nullptr)
            node = findNodeById(tree->rootNodes(), file->getFileId());
    }
    if (node == nullptr || node->imageKey() != QLatin1String(kPlaceholderKey) || m_workers->thumb.cancellationPending) {
        // A node that is gone, already has its picture or was cancelled still has to give its slot
        // back, as in the file list.
        countCompleted(m_workers->thumbWake, args->counters.get());
        return;
    }
    runWorker(std::shared_ptr<const EachThumbArgs>(std::move(args)), &QVDFolderListWindowController::bwEachThumb_DoWork,
              &QVDFolderListWindowController::bwEachThumb_RunWorkerCompleted);
}

void QVDFolderListWindowController::bwEachThumb_DoWork(const std::shared_ptr<const EachThumbArgs>& args) {
    const FileData* file = args->node.getFileData();
    if (!m_workers->thumb.cancellationPending && file != nullptr) {
        BinaryData data;
        const int rc = fetchThumbnail(&data, *file, m_p_cConnectSettings, m_p_cClientData, args->session);
        if (rc == kOk && !m_workers->thumb.cancellationPending) {
            const std::string_view bytes = data.view();
            QImage image;
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
            // The image is captured by value and the arguments by shared pointer, so both outlive
            // this worker until the GUI thread has used them.
            postCompletion([this, args, image] { treeThumbArrived(*args, true, image); });
        } else if (rc != kOk) {
            forgetTerminalAuthId(rc, m_p_cConnectSettings);
        }
    }
    if (args->retrieveAll) countCompleted(m_workers->thumbWake, args->counters.get());
}

void QVDFolderListWindowController::bwEachThumb_RunWorkerCompleted(const std::shared_ptr<const EachThumbArgs>&) {}

// Runs on the GUI thread. In contrast to the file list, pictures are stored here by icon and not
// by file id, and there is no check for a shown page, because the trees stay while listings
// change.
void QVDFolderListWindowController::treeThumbArrived(const EachThumbArgs& args, bool received, const QImage& image) {
    const FileData* file = args.node.getFileData();
    if (file == nullptr || args.imageList == nullptr) return;
    const bool isPicture = received && !image.isNull();
    QString key = fixedThumbKey(*file, isPicture);
    // The service names the icon: nodes with the same icon share it.
    QString iconKey = QString::fromUtf8(file->getThumbUrl() != nullptr ? file->getThumbUrl() : "");
    // Cuts the path down to the bare icon name: "/img/icon/sample.png" gives "sample". Two nodes
    // with that path therefore use one entry in the image list.
    iconKey.remove(QStringLiteral("/img/icon/")).remove(QStringLiteral(".png"));
    if (key.isEmpty()) {
        // A second node with the same icon simply overwrites the entry with the same picture name.
        args.imageList->insert(iconKey,
                               QPixmap::fromImage(image).scaled(kSmallIconSize, kSmallIconSize, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
        key = iconKey;
    } else if (received && !isPicture && (key == QLatin1String("dir") || key == QLatin1String("file"))) {
        // The bytes did not form a picture, so an entry that may exist under this icon name is
        // taken out and the node uses the general key instead.
        args.imageList->remove(iconKey);
    }
    // The controllers get the list before any node gets its new key, so that the key can already
    // be resolved when the node is rebuilt.
    if (args.imageList == &m_pa_htImageListTreeSmall) {
        for (QVDTreeController* tree : {views.treeControllerOnlineStorage, views.treeControllerSecuritySpace}) {
            if (tree != nullptr) tree->setImageList(m_pa_htImageListTreeSmall);
        }
    }
    for (QVDTreeController* tree : {views.treeControllerOnlineStorage, views.treeControllerSecuritySpace}) {
        QVDTreeNode* node = tree != nullptr ? findNodeById(tree->rootNodes(), file->getFileId()) : nullptr;
        // The same file id may be present in one tree, in both or by now in neither; each tree
        // that has it is updated.
        if (node == nullptr) continue;
        node->setImageKey(key);
        // Both keys are set, since the temporary one would otherwise still name the placeholder.
        node->setTmpImageKey(key);
        node->rebuildName();
    }
}

// ==== Loaders ========================================================================

// The session-end steps of a loader worker for 1132 and 1133.
namespace {
// Called on the worker, before the error code is stored; telling the user is left to errorRule in
// the completion method on the GUI thread. The session ids are those the request was made with.
void endSessionIfRefused(int code, QVDWindowController& window, const SessionIds& ids) {
    endSessionAfter(code, window.connectSettings(), window.clientData(), window.loginData(), ids);
}
}  // namespace

// Kinds 1 and 3 load the manual backup folders, 2 and 4 the automatic ones; 3 and 4 also list the
// root afterwards. Without a node the whole window shows the loading display and is reloaded at
// the end. The work passes through bwFolders_DoWork on a worker to bwFolders_RunWorkerCompleted on
// the GUI thread.
int QVDFolderListWindowController::asyncFolders(int kind, QVDTreeNode* node) {
    bool expected = false;
    // Test and set in one step: if a load is already running, this request is dropped and still
    // reports kOk. The flag must be released in the completion method on each way out, or no later
    // load could start.
    if (!m_workers->folders.busy.compare_exchange_strong(expected, true)) return kOk;
    auto args = std::make_shared<FoldersArgs>();
    args->session = sessionIds();
    args->kind = kind;
    args->withNode = node != nullptr;
    if (node != nullptr) {
        args->node = BrowserItem::fromTreeNode(*node);
        dispLoadingTreeIcon(node, [](QVDTreeNode*) {});
    } else {
        dispRetrieving();
        adjustRetrieving();
    }
    runWorker(std::shared_ptr<const FoldersArgs>(args), &QVDFolderListWindowController::bwFolders_DoWork,
              &QVDFolderListWindowController::bwFolders_RunWorkerCompleted);
    return kOk;
}

void QVDFolderListWindowController::bwFolders_DoWork(const std::shared_ptr<const FoldersArgs>& args) {
    if (m_workers->folders.cancellationPending || m_p_cLoginData == nullptr) return;
    LoginData login;
    // The request works on a private copy, so whatever the call changes in it does not reach the
    // window's login data.
    login.copy(m_p_cLoginData);
    int rc = kOk;
    if (args->kind == 1 || args->kind == 3) {
        // The argument block is const, but the records it points to are not: they are filled here
        // and read by the completion method, which runs only after this one has ended.
        rc = api::getManualbackupfolderList(args->manualRoot.get(), args->list.get(), m_p_cConnectSettings,
                                            m_p_cClientData, &login, true, true);
    } else if (args->kind == 2 || args->kind == 4) {
        rc = api::getSecuritySpacefolderList(args->list.get(), m_p_cConnectSettings, m_p_cClientData, &login);
    }
    if (isSessionEndCode(rc)) endSessionIfRefused(rc, *this, args->session);
    m_workers->folders.errorCode = rc;
}

void QVDFolderListWindowController::bwFolders_RunWorkerCompleted(const std::shared_ptr<const FoldersArgs>& args) {
    const int rc = m_workers->folders.errorCode;
    // What was loaded replaces the lists, also after a failure (the next
    // expand or select then asks again); not after the session ended.
    if (!isSessionEndCode(rc)) {
        ApplicationDelegate* app = applicationDelegate();
        if (args->kind == 1 || args->kind == 3) {
            if (app != nullptr) {
                app->setManualBackupData(args->manualRoot.get());
                app->setManualBackupList(args->list.get());
            }
            // The window's pointer may be the delegate's own record, which was just updated; only
            // a separate record needs this copy. The same holds for the list below.
            if (m_p_cManualbackupfolderData != nullptr &&
                (app == nullptr || m_p_cManualbackupfolderData != app->getManualBackupData())) {
                m_p_cManualbackupfolderData->copy(args->manualRoot.get());
            }
            if (m_p_cManualbackupfolderList != nullptr &&
                (app == nullptr || m_p_cManualbackupfolderList != app->getManualBackupList())) {
                m_p_cManualbackupfolderList->copy(args->list.get());
            }
        } else if (args->kind == 2 || args->kind == 4) {
            if (app != nullptr) app->setAutoBackupList(args->list.get());
            if (m_p_cAutobackupfolderList != nullptr) m_p_cAutobackupfolderList->copy(args->list.get());
        }
    }
    // The node: the one given, else the manual-backup node of the
    // security-area tree.
    QVDTreeNode* node = nullptr;
    if (views.treeControllerSecuritySpace != nullptr) {
        // The tree may have changed during the load, so the node is found again by the fixed title
        // of the root that belongs to this kind, not through the pointer given at the start.
        const bool manual = args->kind == 1 || args->kind == 3;
        node =
            findNodeByTitle(views.treeControllerSecuritySpace->rootNodes(),
                            QString::fromUtf8(manual ? browser::kManualbackupRootName : browser::kAutobackupRootName));
    }
    int result = rc;
    // The folders are put under the node only after a successful load; a failure in this step
    // takes the same error path as a failed request.
    if (result == kOk && node != nullptr) result = dispSecuritySpaceFolderListDummy(node);
    if (result == kOk) {
        if (args->withNode && node != nullptr) {
            // For kinds 3 and 4 the listing is called directly, and only then is the node
            // selected.
            if (args->kind == 3 || args->kind == 4) {
                // A click on the root asked for its folders: now it is listed.
                trvSecuritySpace_AfterSelect(node);
                views.treeControllerSecuritySpace->selectNode(node);
            } else {
                // An opened root is filled and selected, not listed: a click
                // on its label lists it (the selection does not change then).
                m_bTreesFollowingList = true;
                // The flag is up only around this call, so that the selection it causes is taken
                // as the tree following the list and not as a click. It must be lowered again at
                // once, or real clicks would be treated the same way.
                views.treeControllerSecuritySpace->selectNode(node);
                m_bTreesFollowingList = false;
            }
            hideLoadingTreeIcon(node);
        } else if (!args->withNode) {
            // Without a node the load was a reload of the window, so the folder at the head of the
            // breadcrumb is opened again.
            const QVDLink* top = views.lblBreadcrumb[0];
            const char* id = top != nullptr ? top->getFileId() : nullptr;
            result = QVDFolderListInvoke::gotoFileId(id != nullptr ? id : "", true);
        }
    }
    if (result != kOk) {
        // If errorRule returns true, the handling ends here and the loading display is left alone.
        // Otherwise the window stays in use, and the icon or the loading screen has to be taken
        // down.
        if (errorRule(result)) {
            m_workers->folders.clear();
            return;
        }
        if (args->withNode) {
            hideLoadingTreeIcon(node);
        } else {
            hideRetrieving();
        }
    }
    // Releases the busy flag taken in asyncFolders. The early return above does the same for
    // itself.
    m_workers->folders.clear();
}

// Loads the records of the four root folders in one request. A call made while such a load is
// running is dropped.
void QVDFolderListWindowController::asyncRootFolders() {
    bool expected = false;
    if (!m_workers->rootFolders.busy.compare_exchange_strong(expected, true)) return;
    auto args = std::make_shared<RootFoldersArgs>();
    args->session = sessionIds();
    runWorker(std::shared_ptr<const RootFoldersArgs>(args), &QVDFolderListWindowController::bwRootFolders_DoWork,
              &QVDFolderListWindowController::bwRootFolders_RunWorkerCompleted);
}

void QVDFolderListWindowController::bwRootFolders_DoWork(const std::shared_ptr<const RootFoldersArgs>& args) {
    if (m_workers->rootFolders.cancellationPending || m_p_cLoginData == nullptr) return;
    // The temporary login copy lives until the end of this whole statement, so the raw pointer
    // stays valid during the call.
    const int rc =
        api::getRootFolders(args->myFolder.get(), args->groupFolder.get(), args->syncFolder.get(),
                            args->autobackupFolder.get(), m_p_cConnectSettings, m_p_cClientData, loginCopy().get());
    if (isSessionEndCode(rc)) endSessionIfRefused(rc, *this, args->session);
    m_workers->rootFolders.errorCode = rc;
}

void QVDFolderListWindowController::bwRootFolders_RunWorkerCompleted(
    const std::shared_ptr<const RootFoldersArgs>& args) {
    const int rc = m_workers->rootFolders.errorCode;
    // After a cancel with kOk neither branch runs: the fresh records are thrown away and the tree
    // stays as it was.
    if (rc == kOk && !m_workers->rootFolders.cancellationPending) {
        // The shared records are replaced on the GUI thread, where every
        // window reads them.
        const std::pair<FileData*, const FileData*> roles[] = {
            {m_p_cMyfolderData, args->myFolder.get()},
            {m_p_cGroupfolderData, args->groupFolder.get()},
            {m_p_cSyncfolderData, args->syncFolder.get()},
            {m_p_cAutobackupfolderData, args->autobackupFolder.get()}};
        for (const auto& [shared, fresh] : roles) {
            // The shared record is overwritten in place and not exchanged, so pointers to it held
            // elsewhere stay valid and see the new content.
            if (shared != nullptr) shared->copy(fresh);
        }
        dispOnlineStorageFolderList(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage);
        const char* myId = m_p_cMyfolderData != nullptr ? m_p_cMyfolderData->getFileId() : nullptr;
        m_pa_chPrevSelectedFileId = myId != nullptr ? myId : "";
        QVDTreeController* tree = views.treeControllerOnlineStorage;
        QVDTreeNode* root = tree != nullptr ? tree->rootNode(0) : nullptr;
        // The start selection is the first child under the first root. Each step down allows for a
        // missing level, so an empty tree just ends without a selection.
        QVDTreeNode* first = root != nullptr ? root->childAt(0) : nullptr;
        // The handler is called directly, so the folder is listed without a click.
        if (first != nullptr) trvOnlineStorage_AfterSelect(first);
    } else if (rc != kOk) {
        // Every failure is shown (the tree stays as it was).
        if (errorRule(rc)) {
            m_workers->rootFolders.clear();
            return;
        }
    }
    m_workers->rootFolders.clear();
}

// Refreshes one row after a change, without reloading the page. The worker fetches the record, and
// the completion method finds the row by id and fills it.
int QVDFolderListWindowController::asyncFileListItem(const char* fileId) {
    bool expected = false;
    // The null test comes first, so a call without an id returns before the busy flag is taken and
    // cannot block later refreshes.
    if (fileId == nullptr || !m_workers->fileListItem.busy.compare_exchange_strong(expected, true)) return kOk;
    // The refresh ends with a fetch of the row's picture, and that worker gives up if this flag is
    // still raised from an earlier cancel.
    m_workers->fileListThumb.cancellationPending = false;
    auto args = std::make_shared<FileListItemArgs>();
    args->session = sessionIds();
    args->fileId = fileId;
    runWorker(std::shared_ptr<const FileListItemArgs>(args), &QVDFolderListWindowController::bwFileListItem_DoWork,
              &QVDFolderListWindowController::bwFileListItem_RunWorkerCompleted);
    return kOk;
}

void QVDFolderListWindowController::bwFileListItem_DoWork(const std::shared_ptr<const FileListItemArgs>& args) {
    // The service needs a moment after an online edit before the detail
    // shows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(m_iFileListItemDelayMs));
    // Tested after the delay and not before it, so that a cancel made while waiting still prevents
    // the request.
    if (m_workers->fileList.cancellationPending || m_p_cLoginData == nullptr) return;
    // The fresh record belongs to the argument block; the row keeps its old record until the
    // completion method replaces it.
    args->fresh->setFileId(args->fileId.c_str());
    const int rc = api::getFileOrSecuritybackupFileDetail(args->fresh.get(), m_p_cConnectSettings, m_p_cClientData,
                                                          loginCopy().get(), args->session.sessionId.c_str(),
                                                          args->fileId.c_str());
    if (isSessionEndCode(rc)) endSessionIfRefused(rc, *this, args->session);
    m_workers->fileListItem.errorCode = rc;
}

// The row is searched and refreshed here, on the GUI thread, where the
// list lives.
void QVDFolderListWindowController::bwFileListItem_RunWorkerCompleted(
    const std::shared_ptr<const FileListItemArgs>& args) {
    int rc = m_workers->fileListItem.errorCode;
    if (rc == kOk && !m_workers->fileListItem.cancellationPending && !m_workers->fileList.cancellationPending &&
        views.arrayController != nullptr) {
        // If the row has left the list in the meantime, there is nothing to refresh; this is not
        // an error and no message is shown.
        QVDListViewItem* row = views.arrayController->findItem(args->fileId.c_str());
        const FileData* old = row != nullptr ? row->getFileData() : nullptr;
        if (old != nullptr) {
            FileData fresh;
            fresh.copy(args->fresh.get());
            // The parent is taken over from the old record, so the row keeps its place under the
            // folder it is listed in.
            fresh.setParentFileData(old->getParentFileData());
            std::string size;
            std::string saveTime;
            // Both texts are made before the row is touched. If one conversion fails, the row
            // keeps all its old values and the code goes to errorRule, so a row is never half
            // updated.
            rc = getSizeText(&size, fresh.getFileSize());
            if (rc == kOk) rc = convDatetimeToDatetimestr(&saveTime, fresh.getSaveTime());
            if (rc == kOk) {
                row->setFileData(&fresh);
                row->setFileName(QString::fromUtf8(fresh.getFileName()));
                row->setShareStatus(fresh.getShareStatus());
                row->setAttachment(fresh.isAttachment());
                row->setAutoDelete(fresh.isAutoDelete());
                row->setViewOnly(fresh.isViewOnly());
                // The general file picture stands in, because the old thumbnail may no longer
                // match the changed content.
                row->setImageKey(QStringLiteral("file"));
                row->setFileSize(QString::fromStdString(size));
                row->setSaveTime(QString::fromStdString(saveTime));
                // The empty folder id and page 0 make showsListing accept the picture on whatever
                // page is shown, and the last false keeps the request out of the batch counting.
                asyncEachFileListThumb(&m_pa_htImageListFileListLarge, &m_pa_htImageListFileListSmall, "", 0,
                                       BrowserItem::fromListItem(*row), false);
            }
        }
    }
    if (rc != kOk) {
        if (errorRule(rc)) {
            m_workers->fileListItem.clear();
            return;
        }
    }
    m_workers->fileListItem.clear();
}

// ==== Menus ==========================================================================

void QVDFolderListWindowController::cmsRightClickMenu_Opening() {
    commandResult(makeRightClickMenu(views.arrayController, menus));
}

// Call this once, after the views and menus have been created. The pointers are used without a
// test, and a second call would connect each lambda again, so one click would run its command
// twice.
void QVDFolderListWindowController::connectCommands() {
    QObject::connect(menus.cmsSettingsMenu, &QMenu::aboutToShow, this, [this] { cmsSettingsMenu_Opening(); });
    QObject::connect(menus.cmsTreeRightClickMenu, &QMenu::aboutToShow, this,
                     [this] { cmsTreeRightClickMenu_Opening(); });
    QObject::connect(menus.cmsTreeRightClickMenu, &QMenu::aboutToHide, this,
                     [this] { cmsTreeRightClickMenu_Closed(); });
    for (QVDOutlineView* tree : {views.outlineViewOnlineStorage, views.outlineViewSecuritySpace}) {
        // Both trees share one menu, so the view has to tell which of them opened it. The opening
        // handler and the copy, cut and paste commands depend on that sender.
        QObject::connect(tree, &QVDOutlineView::setOutlineViewMenuSender, this,
                         [this](QVDOutlineView* view) { setOutlineViewMenuSender(view); });
        tree->setMenu(menus.cmsTreeRightClickMenu);
    }
    QObject::connect(menus.tmiTreeCopy, &QAction::triggered, this, [this] { tmiTreeCopy_Click(); });
    QObject::connect(menus.tmiTreeCut, &QAction::triggered, this, [this] { tmiTreeCut_Click(); });
    QObject::connect(menus.tmiTreePaste, &QAction::triggered, this, [this] { tmiTreePaste_Click(); });
    QObject::connect(menus.tmiMyNumberAuth, &QAction::triggered, this, [this] { tmiMyNumberAuth_Click(); });
    QObject::connect(menus.tmiMyNumberInfo, &QAction::triggered, this, [this] { tmiMyNumberInfo_Click(); });
    // The file list's menu: its items as the rules allow them when it
    // opens; each item runs its command on the list's selection.
    QObject::connect(menus.cmsRightClickMenu, &QMenu::aboutToShow, this, [this] { cmsRightClickMenu_Opening(); });
    // The list view shows it itself (after selecting the row under the
    // mouse); the icon view through lvFileList_RightClick.
    views.tableViewFileList->setMenu(menus.cmsRightClickMenu);
    // The pointer is copied into the commands below, so the controller must exist by now and stay
    // the same one. The listed folder, in contrast, is read anew each time a command runs.
    QVDArrayController* list = views.arrayController;
    const std::pair<QAction*, std::function<int()>> listCommands[] = {
        {menus.tmiPreview, [this, list] { return previewInFileList(list); }},
        {menus.tmiDownload, [this, list] { return downloadInFileList(list, m_p_cFileListFileData.get()); }},
        {menus.tmiGenerationDownload, [this, list] { return generationDownloadInFileList(list); }},
        {menus.tmiRestore, [this, list] { return restoreInFileList(list); }},
        {menus.tmiDelete, [this, list] { return deleteInFileList(list); }},
        {menus.tmiRename, [this, list] { return renameInFileList(list); }},
        {menus.tmiTagSettings, [this, list] { return tagSettingsInFileList(list); }},
        {menus.tmiAutoDeleteSetting, [this, list] { return autoDeleteFolderPath(list); }},
        {menus.tmiCreateFolder, [this] { return createFolderInFileList(m_p_cFileListFileData.get()); }},
        {menus.tmiProperty, [this, list] { return propertyInFileList(list); }},
    };
    for (const auto& [action, command] : listCommands) {
        // Each connection keeps its own copy of the command, because the table is local and gone
        // when this method returns. The code a command returns goes through commandResult, so
        // failures of all of them are shown in the same way.
        QObject::connect(action, &QAction::triggered, this, [this, command] { commandResult(command()); });
    }
    QObject::connect(menus.tmiAddSyncFolder, &QAction::triggered, this, [this] { tmiAddSyncFolder_Click(); });
    QObject::connect(menus.tmiEditSyncFolder, &QAction::triggered, this, [this] { tmiEditSyncFolder_Click(); });
    QObject::connect(menus.tmiDeleteSyncFolder, &QAction::triggered, this, [this] { tmiDeleteSyncFolder_Click(); });
    QObject::connect(menus.tmiShowDetailOfSyncFolder, &QAction::triggered, this,
                     [this] { tmiShowDetailOfSyncFolder_Click(); });
    // Copy, cut and paste do what their keys do.
    QObject::connect(menus.tmiCopy, &QAction::triggered, this, [this] { lvFileList_KeyDown(browser::kKeyCopy); });
    QObject::connect(menus.tmiCut, &QAction::triggered, this, [this] { lvFileList_KeyDown(browser::kKeyCut); });
    QObject::connect(menus.tmiPaste, &QAction::triggered, this, [this] { lvFileList_KeyDown(browser::kKeyPaste); });
    // The page field takes at most four characters.
    views.txtCurrentPage->setMaxLength(4);
}

void QVDFolderListWindowController::checkIdleSleep() {
    // The answer may come after the window has closed. The callback therefore holds only a weak
    // pointer and does not capture this; it neither keeps the window alive nor touches it.
    std::weak_ptr<QVDWindowController> alive = weak_from_this();
    PowerEvents::current().readIdleAction([alive](const QString& action) {
        if (alive.expired()) return;
        static const QStringList kSleeping = {QStringLiteral("suspend"), QStringLiteral("hibernate"),
                                              QStringLiteral("hybrid-sleep"), QStringLiteral("suspend-then-hibernate")};
        // Only the four actions listed above put the machine to sleep; for another answer nothing
        // is logged or shown.
        if (!kSleeping.contains(action)) return;
        writeInfoLog(__FILE__, "checkIdleSleep", __LINE__, getInfoMessage(kInfoIdleSleepOn));
        QVDCommon::displayInformation(kInfoIdleSleepOn);
    });
}

void QVDFolderListWindowController::tmiMyNumberAuth_Click() {
    // A location left over from an earlier action must not carry over to the form opened here.
    m_pointLocation = QPointF();
    commandResult(openFormA(browser::kFormZARP0010));
}

void QVDFolderListWindowController::tmiMyNumberInfo_Click() {
    m_pointLocation = QPointF();
    commandResult(openFormA(browser::kFormZARP0030));
}

// The sender is kept after the menu has closed, since the chosen command still needs it then.
void QVDFolderListWindowController::setOutlineViewMenuSender(QWidget* view) { m_treeRightClickMenuSender = view; }

// The common end of the menu commands: kOk is silent, and any other code goes to the browser's
// error rule.
void QVDFolderListWindowController::commandResult(int code) {
    if (code != kOk) errorRule(code);
}

void QVDFolderListWindowController::cmsSettingsMenu_Opening() {
    const bool administrator = m_p_cLoginData != nullptr && m_p_cLoginData->getAuthority() == '0';
    // The order of the test also covers missing login data: administrator is then false and the
    // plan is not read. With authority '0' and plan '1' both auto-delete items show; with plan '0'
    // they are hidden, though the administrator settings stay enabled.
    const bool autoDelete = administrator && m_p_cLoginData->getPlan() != '0';
    menus.tmiAdminSettings->setEnabled(administrator);
    menus.tmiAutoDeleteList->setVisible(autoDelete);
    menus.tmiAutoDeleteMailNotice->setVisible(autoDelete);
}

void QVDFolderListWindowController::cmsTreeRightClickMenu_Opening() {
    // Both trees are reset first, so that the closing handler and the commands cannot pick up a
    // node from the previous opening.
    views.treeControllerOnlineStorage->setRightClickNode(nullptr);
    views.treeControllerSecuritySpace->setRightClickNode(nullptr);
    QVDOutlineView* view = nullptr;
    bool* noProcessing = nullptr;
    if (m_treeRightClickMenuSender == views.outlineViewOnlineStorage) {
        view = views.outlineViewOnlineStorage;
        noProcessing = &m_bOnlineStorageTreeNoProcessing;
    } else if (m_treeRightClickMenuSender == views.outlineViewSecuritySpace) {
        view = views.outlineViewSecuritySpace;
        noProcessing = &m_bSecuritySpaceTreeNoProcessing;
    } else {
        return;
    }
    QVDTreeController* tree = view->treeController();
    if (tree == nullptr) return;
    QVDTreeNode* node = nullptr;
    // A negative row means that the mouse was not over a folder. The menu is then built for no
    // node, and the selection is left alone.
    if (view->mousePointRow() >= 0) node = QVDTreeController::nodeFromIndex(view->itemAtRow(view->mousePointRow()));
    if (node != nullptr) {
        // The folder is selected for the menu only: its tree does not list
        // it, and the old selection comes back when the menu closes.
        tree->setEvacuationNode(tree->selectedNode());
        *noProcessing = true;
        // The no-processing flag must be up before this call, or the change of selection would
        // list the folder. The old selection must have been stored by then as well, as it can no
        // longer be read afterwards.
        tree->selectNode(node);
        tree->setRightClickNode(node);
    }
    commandResult(makeTreeRightClickMenu(node, menus));
}

void QVDFolderListWindowController::cmsTreeRightClickMenu_Closed() {
    const std::pair<QVDTreeController*, bool*> trees[] = {
        {views.treeControllerOnlineStorage, &m_bOnlineStorageTreeNoProcessing},
        {views.treeControllerSecuritySpace, &m_bSecuritySpaceTreeNoProcessing}};
    for (const auto& [tree, noProcessing] : trees) {
        // Only a tree whose node was selected for the menu has something to put back.
        if (tree == nullptr || tree->rightClickNode() == nullptr) continue;
        // The old selection is restored while the flag is still up, so this change does not list a
        // folder either; the flag is lowered only afterwards. The right-click node is kept on
        // purpose, as a chosen command reads it later.
        tree->selectNode(tree->evacuationNode());
        *noProcessing = false;
    }
}

void QVDFolderListWindowController::tmiTreeCopy_Click() { treeMenuCommand(browser::kKeyCopy); }

void QVDFolderListWindowController::tmiTreeCut_Click() { treeMenuCommand(browser::kKeyCut); }

void QVDFolderListWindowController::tmiTreePaste_Click() { treeMenuCommand(browser::kKeyPaste); }

void QVDFolderListWindowController::treeMenuCommand(int keyCode) {
    // The menu has closed and put the old selection back: the command goes
    // to the node that was right-clicked.
    bool securitySpace = false;
    if (m_treeRightClickMenuSender == views.outlineViewSecuritySpace) {
        securitySpace = true;
    } else if (m_treeRightClickMenuSender != views.outlineViewOnlineStorage) {
        // If neither tree opened the menu, there is no target and the key is ignored.
        return;
    }
    // The node can be null when the menu was opened beside the folders; it is passed on as it is.
    treeCommand(keyCode, securitySpace, treeController(securitySpace)->rightClickNode());
}

// ==== Keyword search inside the sync-folder root ====================================

namespace {
// The window's three lists as one walk state, and back.
syncsearch::Pages takePages(std::vector<std::string>& ids, std::vector<int64_t>& index, std::vector<int64_t>& offset) {
    // The contents are moved, not copied, so the window's lists must not be used until
    // giveBackSyncSearchPages has filled them again.
    syncsearch::Pages pages;
    pages.folderIds = std::move(ids);
    pages.startIndex = std::move(index);
    pages.startOffset = std::move(offset);
    return pages;
}
}  // namespace

// Prepares the keyword search in the sync-folder root by collecting the ids of its member folders;
// searchSyncFolder then walks them. It runs on a worker and can be stopped by cancelSearch.
int QVDFolderListWindowController::makeSyncOwnerMemberFolderIdList(const FileData* syncFolderData,
                                                                   const SessionIds& session) {
    if (syncFolderData == nullptr) return kErrBadArgument;
    const std::atomic<bool>& cancel = m_workers->searchSyncOwnerMemberFolderCancellationPending;
    const std::string rootId = syncFolderData->getFileId();
    const std::shared_ptr<const LoginData> login = loginCopy();
    syncsearch::Pages pages;
    // collectMembers decides which offset comes next and when to stop; the lambda only fetches one
    // page of at most kPageSize entries and adds its ids. An error code goes straight back to it.
    int rc = syncsearch::collectMembers(
        &pages,
        [&](int64_t offset, std::vector<std::string>* ids) {
            FileList page;
            const int code =
                api::getFileList(&page, nullptr, m_p_cConnectSettings, m_p_cClientData, login.get(),
                                 session.sessionId.c_str(), rootId.c_str(), nullptr, nullptr, syncsearch::kPageSize,
                                 offset, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '1', '1', '1');
            if (code != kOk) return code;
            for (int64_t i = 0; i < page.getCount(); ++i) ids->emplace_back(page.getFileData(i)->getFileId());
            return kOk;
        },
        cancel);
    // A missing path is reported here as an unavailable folder list, and this changed code is what
    // the caller gets.
    if (rc == kErrPathMissing) {
        rc = kErrFolderListUnavailable;
        writeErrorLogWithInteger(__FILE__, __func__, __LINE__, getErrorMessage(rc), nullptr, "errno", rc);
    }
    if (isSessionEndCode(rc)) endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, session);
    // Done after a failure or a cancel too: the window's lists are then replaced by what was
    // collected so far, so the return code has to be checked before they are used.
    giveBackSyncSearchPages(std::move(pages));
    return rc;
}

// Fills fileList with one page of hits gathered over the member folders. The walk state is taken
// from the window, advanced by searchPage and given back, so makeSyncOwnerMemberFolderIdList must
// have run first.
int QVDFolderListWindowController::searchSyncFolder(FileList* fileList, const FileData* syncFolderData,
                                                    const std::string& keyword, int64_t page,
                                                    const SessionIds& session) {
    // Tested before the lists are taken, so a bad call leaves the walk state where it is.
    if (fileList == nullptr || syncFolderData == nullptr) return kErrBadArgument;
    const std::atomic<bool>& cancel = m_workers->searchSyncOwnerMemberFolderCancellationPending;
    syncsearch::Pages pages = takeSyncSearchPages();
    const int rc = syncsearch::searchPage(
        &pages, page,
        [&](const std::string& folderId, int limit, int64_t offset, FileList* found) {
            // Searches one member folder for names or contents the service counts as a partial
            // match of the keyword; limit and offset come from the walk, not from the page number.
            const int code =
                api::searchFile(found, nullptr, m_p_cConnectSettings, m_p_cClientData, session.sessionId.c_str(),
                                nullptr, nullptr, limit, offset, nullptr, nullptr, keyword.c_str(), nullptr, nullptr,
                                nullptr, folderId.c_str(), 0, 0, 0, "partial_match", 0, 0, 0);
            // A member folder without hits is no failure of the whole
            // search: the walk goes on with the next one.
            if (code == kErrSearchNoResult) {
                // The list is emptied so that nothing left in it can be taken for a hit of this
                // folder.
                found->clear();
                return kOk;
            }
            return code;
        },
        cancel, fileList);
    if (isSessionEndCode(rc)) endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, session);
    // Given back whatever the result was, because the window's lists were moved out; skipping this
    // after an error would lose the member folders for the next page.
    giveBackSyncSearchPages(std::move(pages));
    return rc;
}

syncsearch::Pages QVDFolderListWindowController::takeSyncSearchPages() {
    // The lists belong to the GUI thread: the worker walks its own copy.
    syncsearch::Pages pages;
    // The lambda writes to a local variable by reference, and its value is returned right after.
    // The step must therefore have finished when progressStep returns.
    progressStep([&] {
        pages = takePages(m_p_cSyncOwnerMemberFolderIdList, m_p_cSyncOwnerMemberFolderSearchIdxList,
                          m_p_cSyncOwnerMemberFolderSearchOffsetList);
    });
    return pages;
}

void QVDFolderListWindowController::giveBackSyncSearchPages(syncsearch::Pages pages) {
    // The three lists are replaced in a single step on the GUI thread, so no other code there can
    // see ids from one walk next to offsets from another.
    progressStep([&] {
        m_p_cSyncOwnerMemberFolderIdList = std::move(pages.folderIds);
        m_p_cSyncOwnerMemberFolderSearchIdxList = std::move(pages.startIndex);
        m_p_cSyncOwnerMemberFolderSearchOffsetList = std::move(pages.startOffset);
    });
}

// All three are emptied together, because an entry in one has no use without the others.
void QVDFolderListWindowController::releaseSyncOwnerMemberFolderLists() {
    m_p_cSyncOwnerMemberFolderIdList.clear();
    m_p_cSyncOwnerMemberFolderSearchIdxList.clear();
    m_p_cSyncOwnerMemberFolderSearchOffsetList.clear();
}

// Fits the loading screen to the kind of work: only a keyword search in a folder of type 'd' shows
// the searching text and gets a cancel handler. The mode and the listed folder must therefore be
// set before this is called.
void QVDFolderListWindowController::adjustRetrieving() {
    QVDLoadingWindowController* loading = m_p_cLoadingScreen.get();
    if (loading == nullptr) return;
    const bool syncRootSearch = fileListApiMode() == browser::kApiModeSearch && m_p_cFileListFileData != nullptr &&
                                m_p_cFileListFileData->getFileType() == 'd';
    if (syncRootSearch) {
        loading->dispSearching();
        loading->setCancelClickedEvent(childEventTarget(), [this](const QVariant&) { cancelSearch(); });
    } else {
        loading->dispRetrieving();
    }
}

void QVDFolderListWindowController::cancelSearch() {
    if (m_p_cLoadingScreen != nullptr) m_p_cLoadingScreen->dispCanceling();
    // Only raises a flag. The member collection and the search both get it and stop at their next
    // test of it, so a request already under way may still finish first.
    m_workers->searchSyncOwnerMemberFolderCancellationPending = true;
}

}  // namespace tenmori
