// Folder-tree and file-list loading: the workers that list a tree node's
// folders and a folder's files (or a keyword search's results), their
// progress and display steps, and what the trees' events start.
//
// Workers read the window's state only on the GUI thread: they hand every
// step that reads or changes it to the GUI thread and wait for it there.

#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/BrowserViews.h"
#include "browser/BrowserWorkerArgs.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/TreeNodes.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/ItemRules.h"
#include "browser/state/Paging.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/WidgetSettings.h"
#include "ui/IdPath.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/RowDrag.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// Progress steps of the workers (the first element of what they hand to the
// GUI thread).
constexpr int kStepRetrieving = -1;  // file list: the overlay; tree: the node emptied
constexpr int kStepHide = -2;        // file list: the overlay hidden; tree: the node loaded
constexpr int kStepDisplay = -3;     // file list: the page shown; tree: nodes for a page
constexpr int kStepTreeDone = -4;    // the node's icon back
constexpr int kStepTreeIcons = -5;   // the new nodes' icons
constexpr int kStepTreeLeaf = -6;    // the node has no sub-folders

// Folders and searches are fetched 100 at a time.
constexpr int kListLimit = static_cast<int>(browser::kPageSize);
// Read timeout of a security-area folder listing, in seconds.
constexpr int kSecurityFolderListTimeout = 120;
// A listing asked for after an online editor closed waits for the service.
constexpr auto kSleepBeforeListing = std::chrono::milliseconds(3000);
constexpr auto kSleepStep = std::chrono::milliseconds(100);

// Runs `step` on the GUI thread (the window's thread) and waits for it.
void onGuiAndWait(QObject* window, const std::function<void()>& step) {
    QMetaObject::invokeMethod(
        window, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

bool isVirtualRootId(std::string_view id) {
    return id == browser::kVirtualManualbackupfolderId || id == browser::kVirtualAutobackupfolderId;
}

// The node holding the folder of that id, depth first.
QVDTreeNode* findNodeById(const QVDTreeNode::Nodes& nodes, std::string_view fileId) {
    for (const auto& node : nodes) {
        const FileData* record = node->getFileData();
        if (record != nullptr && fileId == record->getFileId()) return node.get();
        if (QVDTreeNode* found = findNodeById(node->children(), fileId)) return found;
    }
    return nullptr;
}

// The image key of a listed folder's node: the thumbnail's name, "default"
// while there is none (its picture is fetched later).
QString treeNodeImageKey(const FileData& folder) {
    if (!hasText(folder.getThumbUrl())) return QStringLiteral("default");
    return QString::fromStdString(browser::thumbnailImageKey(folder.getThumbUrl()));
}

// 1106 from a listing means the folder is gone: 1139, logged.
int listingFailure(int code) {
    if (code != kErrPathMissing) return code;
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrFolderListUnavailable), nullptr, "errno", errno);
    return kErrFolderListUnavailable;
}

}  // namespace

// What the file-list worker asks for, read on the GUI thread when it starts.
struct QVDFolderListWindowController::ListRequest {
    int apiMode = browser::kApiModeFolderListing;
    std::string keyword;
    int64_t page = 1;
    std::string sort;
    std::string order;
    bool syncOwnerMemberFolderIdListMade = false;
};

QVDTreeController* QVDFolderListWindowController::treeController(bool securitySpace) const {
    return securitySpace ? views.treeControllerSecuritySpace : views.treeControllerOnlineStorage;
}

// ---- folder-tree workers ------------------------------------------------------------

void QVDFolderListWindowController::bwOnlineStorageFolderList_DoWork(
    const std::shared_ptr<const FolderListArgs>& args) {
    runFolderListWorker(*args, false);
}

void QVDFolderListWindowController::bwOnlineStorageFolderList_RunWorkerCompleted(
    const std::shared_ptr<const FolderListArgs>&) {
    folderListCompleted(false);
}

void QVDFolderListWindowController::bwSecuritySpaceFolderList_DoWork(
    const std::shared_ptr<const FolderListArgs>& args) {
    runFolderListWorker(*args, true);
}

void QVDFolderListWindowController::bwSecuritySpaceFolderList_RunWorkerCompleted(
    const std::shared_ptr<const FolderListArgs>&) {
    folderListCompleted(true);
}

void QVDFolderListWindowController::runFolderListWorker(const FolderListArgs& args, bool securitySpace) {
    WorkerState& state = securitySpace ? m_workers->securitySpaceFolderList : m_workers->onlineStorageFolderList;
    const FileData* folder = args.node.getFileData();
    const std::string folderId = folder != nullptr ? folder->getFileId() : "";
    int rc = kOk;
    if (!state.cancellationPending && folder != nullptr) {
        folderListProgress(securitySpace, kStepRetrieving, folderId, nullptr);
        // A sync-folder root lists its stopped, withdrawn and off-plan folders too.
        const char syncFilter = folder->getFileType() == 'd' ? '0' : '1';
        const char* sessionId = args.session.sessionId.c_str();
        for (int64_t offset = 0;; offset += kListLimit) {
            FileList page;
            if (securitySpace) {
                rc = api::getSecuritybackupFileListWithOwner(&page, nullptr, m_p_cConnectSettings, m_p_cClientData,
                                                             sessionId, folderId.c_str(), nullptr, nullptr, kListLimit,
                                                             offset, "folder", nullptr, nullptr, nullptr, nullptr,
                                                             kSecurityFolderListTimeout);
            } else {
                rc = api::getFileList(&page, nullptr, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(),
                                      sessionId, folderId.c_str(), nullptr, nullptr, kListLimit, offset, "folder",
                                      nullptr, nullptr, nullptr, '0', '0', '0', syncFilter, syncFilter, syncFilter);
            }
            if (rc != kOk) {
                rc = endSessionAfter(listingFailure(rc), m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData,
                                     args.session);
                break;
            }
            if (offset == 0 && page.getCount() == 0) {
                folderListProgress(securitySpace, kStepTreeLeaf, folderId, nullptr);
            }
            // Cancelled: the node keeps what it has.
            if (state.cancellationPending) break;
            for (int64_t i = 0; i < page.getCount(); ++i) {
                FileData* item = page.getFileData(i);
                if (item != nullptr && item->getParentFileType() != '0') item->setParentFileData(folder);
            }
            if (page.getCount() > 0) folderListProgress(securitySpace, kStepDisplay, folderId, &page);
            if (page.getCount() < kListLimit) {
                folderListProgress(securitySpace, kStepHide, folderId, nullptr);
                folderListProgress(securitySpace, kStepTreeIcons, folderId, nullptr);
                break;
            }
        }
    }
    folderListProgress(securitySpace, kStepTreeDone, folderId, nullptr);
    if (rc != kOk) state.errorCode = rc;
}

void QVDFolderListWindowController::folderListProgress(bool securitySpace, int step, const std::string& folderId,
                                                       const FileList* page) {
    onGuiAndWait(this, [&] {
        if (isClosed()) return;
        QVDTreeController* tree = treeController(securitySpace);
        QVDTreeNode* node = tree != nullptr ? findNodeById(tree->rootNodes(), folderId) : nullptr;
        if (node == nullptr) return;
        switch (step) {
            case kStepRetrieving:
                tree->removeChildren(node);
                break;
            case kStepTreeLeaf:
                node->setIsLeaf(true);
                break;
            case kStepDisplay: {
                QVDTreeNode::Nodes children;
                for (int64_t i = 0; page != nullptr && i < page->getCount(); ++i) {
                    const FileData* record = page->getFileData(i);
                    if (record == nullptr) continue;
                    // The manual-backup folder is shown as the virtual root instead.
                    if (securitySpace && record->getParentFileType() == '3' &&
                        std::string_view(record->getFileName()) == browser::kManualbackupListingName) {
                        continue;
                    }
                    children.push_back(browser::makeFolderNode(QString::fromUtf8(record->getFileName()),
                                                               treeNodeImageKey(*record), record, node->fullPath()));
                }
                tree->appendChildren(node, std::move(children));
                break;
            }
            case kStepHide:
                node->setChildDummyFlg(false);
                break;
            case kStepTreeIcons: {
                BrowserItems items;
                for (const auto& child : node->children()) items.push_back(BrowserItem::fromTreeNode(*child));
                asyncThumb(&m_pa_htImageListTreeSmall, items);
                break;
            }
            case kStepTreeDone:
                hideLoadingTreeIcon(node);
                break;
            default:
                break;
        }
    });
}

void QVDFolderListWindowController::folderListCompleted(bool securitySpace) {
    WorkerState& state = securitySpace ? m_workers->securitySpaceFolderList : m_workers->onlineStorageFolderList;
    const int code = state.errorCode;
    if (code != kOk) errorRule(code);
    state.clear();
    m_bIsExpanding = false;
}

// ---- file-list worker -------------------------------------------------------------

void QVDFolderListWindowController::bwFileList_DoWork(const std::shared_ptr<const FileListArgs>& args) {
    WorkerState& state = m_workers->fileList;
    if (state.cancellationPending) return;
    if (args->sleepFlg) {
        for (auto slept = std::chrono::milliseconds(0); slept < kSleepBeforeListing && !state.cancellationPending;
             slept += kSleepStep) {
            std::this_thread::sleep_for(kSleepStep);
        }
    }

    ListRequest request;
    onGuiAndWait(this, [&] {
        request.apiMode = m_iFileListApiMode;
        request.keyword = m_sSearchKeyword;
        request.page = m_lCurrentPage;
        request.sort = m_sSort;
        request.order = m_sOrder;
        request.syncOwnerMemberFolderIdListMade = !m_p_cSyncOwnerMemberFolderIdList.empty();
    });
    const bool search = request.apiMode == browser::kApiModeSearch;

    // The failure exit hides the overlay; a cancellation ends without a step.
    auto fail = [&](int code) {
        if (code == kErrCancelled) return;
        fileListProgress(kStepHide, nullptr, 0, nullptr);
        state.errorCode = code;
    };

    // The folder's record: given whole, a virtual root, or read by its id.
    FileData folder;
    const FileData* given = args->fileData.get();
    const std::string fileId = given != nullptr ? given->getFileId() : "";
    if (given != nullptr && hasText(given->getFileName())) {
        folder.copy(given);
        fileListProgress(kStepRetrieving, nullptr, 0, nullptr);
    } else if (isVirtualRootId(fileId)) {
        onGuiAndWait(this, [&] {
            folder.copy(fileId == browser::kVirtualManualbackupfolderId ? m_p_cVirtualManualbackupfolderData.get()
                                                                        : m_p_cVirtualAutobackupfolderData.get());
        });
    } else {
        const int rc =
            api::getFileOrSecuritybackupFileDetail(&folder, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(),
                                                   args->session.sessionId.c_str(), fileId.c_str());
        if (rc != kOk) {
            fail(endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session));
            return;
        }
        if (state.cancellationPending) return;
    }

    FileList page;
    int rc = search ? searchInFolder(request, folder, &page, args->session)
                    : listFolder(request, folder, &page, args->session);
    if (rc == kOk && state.cancellationPending) rc = kErrCancelled;
    if (rc == kOk && search) rc = attachSearchParents(&page, args->session);
    if (rc != kOk) {
        fail(rc);
        return;
    }

    if (!search) {
        onGuiAndWait(this, [&] {
            if (isClosed()) return;
            if (m_p_cFileListFileData != nullptr) {
                m_p_cFileListFileData->clear();
                m_p_cFileListFileData->copy(&folder);
            }
            if (args->addHistoryFlg) addHistory(&folder);
        });
    }
    fileListProgress(kStepHide, nullptr, 0, nullptr);
    int displayed = kOk;
    fileListProgress(kStepDisplay, &page, args->newDispMode, &displayed);
    if (displayed != kOk) {
        fail(displayed);
        return;
    }
    // An empty search page is shown, then said to be empty (not after the
    // user cancelled a sync-folder search).
    if (search && page.getCount() == 0 && !m_workers->searchSyncOwnerMemberFolderCancellationPending) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSearchNothingFound), nullptr, "errno", errno);
        fail(kErrSearchNothingFound);
    }
}

int QVDFolderListWindowController::listFolder(const ListRequest& request, const FileData& folder, FileList* page,
                                              const SessionIds& session) {
    // The virtual backup roots page through the lists the browser holds.
    if (folder.isVirtualManualbackupfolder() || folder.isVirtualAutobackupfolder()) {
        int rc = kOk;
        onGuiAndWait(this, [&] {
            const FileList* source =
                folder.isVirtualManualbackupfolder() ? m_p_cManualbackupfolderList : m_p_cAutobackupfolderList;
            if (source != nullptr) rc = browser::copyLocalPage(page, source, request.page);
        });
        return rc;
    }
    const int64_t offset = (request.page - 1) * browser::kPageSize;
    const char* sessionId = session.sessionId.c_str();
    int rc;
    if (folder.isSecuritySpace()) {
        rc = api::getSecuritybackupFileListWithOwner(page, nullptr, m_p_cConnectSettings, m_p_cClientData, sessionId,
                                                     folder.getFileId(), request.order.c_str(), request.sort.c_str(),
                                                     kListLimit, offset, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     kSecurityFolderListTimeout);
    } else {
        const char syncFilter = folder.getFileType() == 'd' ? '0' : '1';
        rc = api::getFileList(page, nullptr, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(), sessionId,
                              folder.getFileId(), request.order.c_str(), request.sort.c_str(), kListLimit, offset,
                              nullptr, nullptr, nullptr, nullptr, '0', '0', '0', syncFilter, syncFilter, syncFilter);
    }
    if (rc != kOk) {
        return endSessionAfter(listingFailure(rc), m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, session);
    }
    if (m_workers->fileList.cancellationPending) return kErrCancelled;
    for (int64_t i = 0; i < page->getCount(); ++i) {
        FileData* item = page->getFileData(i);
        if (item != nullptr && item->getParentFileType() != '0') item->setParentFileData(&folder);
    }
    return kOk;
}

int QVDFolderListWindowController::searchInFolder(const ListRequest& request, const FileData& folder, FileList* page,
                                                  const SessionIds& session) {
    // The sync-folder root searches its member folders one by one.
    if (folder.getFileType() == 'd') {
        if (!request.syncOwnerMemberFolderIdListMade) {
            const int rc = makeSyncOwnerMemberFolderIdList(&folder, session);
            if (rc != kOk) return rc;
        }
        return searchSyncFolder(page, &folder, request.keyword, request.page, session);
    }
    const int64_t offset = (request.page - 1) * browser::kPageSize;
    const int rc = api::searchFile(page, nullptr, m_p_cConnectSettings, m_p_cClientData, session.sessionId.c_str(),
                                   request.order.c_str(), request.sort.c_str(), kListLimit, offset, nullptr, nullptr,
                                   request.keyword.c_str(), nullptr, nullptr, nullptr, folder.getFileId(), 0, 0, 0,
                                   "partial_match", 1, 0, 0);
    // The service says "nothing found" with a refusal of its own: an empty
    // page, which is shown and then reported as such.
    if (rc == kErrSearchNoResult) {
        page->clear();
        return kOk;
    }
    if (rc != kOk) return endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, session);
    return kOk;
}

int QVDFolderListWindowController::attachSearchParents(FileList* page, const SessionIds& session) {
    // Each parent is read once for the page, however many results it holds.
    std::unordered_map<std::string, std::unique_ptr<FileData>> parents;
    const std::shared_ptr<const LoginData> login = loginCopy();
    for (int64_t i = 0; i < page->getCount(); ++i) {
        FileData* result = page->getFileData(i);
        if (result == nullptr || result->getParentFileType() == '0') continue;
        std::string parentId;
        // A path without room for a parent's id leaves the result as it is.
        if (!browser::idFromEnd(result->getFileIdPath(), 1, &parentId)) continue;
        const std::string key = (result->isSecuritySpace() ? "s:" : "o:") + parentId;
        auto found = parents.find(key);
        if (found == parents.end()) {
            auto parent = std::make_unique<FileData>();
            const int rc =
                result->isSecuritySpace()
                    ? api::getSecuritybackupFileDetail(parent.get(), m_p_cConnectSettings, m_p_cClientData, login.get(),
                                                       session.sessionId.c_str(), parentId.c_str())
                    : api::getFileDetail(parent.get(), m_p_cConnectSettings, m_p_cClientData, login.get(),
                                         session.sessionId.c_str(), parentId.c_str());
            if (rc != kOk) return endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, session);
            if (m_workers->fileList.cancellationPending) return kErrCancelled;
            found = parents.emplace(key, std::move(parent)).first;
        }
        const FileData& parent = *found->second;
        result->setParentFileData(&parent);
        if (hasText(parent.getAccountId())) result->setAccountId(parent.getAccountId());
        if (hasText(parent.getFilePathWithNickname())) {
            const std::string path = std::string(parent.getFilePathWithNickname()) + '/' + result->getFileName();
            result->setFilePathWithNickname(path.c_str());
        }
    }
    return kOk;
}

void QVDFolderListWindowController::fileListProgress(int step, const FileList* page, int newDispMode, int* result) {
    onGuiAndWait(this, [&] {
        if (isClosed()) return;
        switch (step) {
            case kStepRetrieving:
                // The search button has shown it already.
                if (m_bSerchModeFlg) {
                    m_bSerchModeFlg = false;
                    break;
                }
                dispRetrieving();
                adjustRetrieving();
                break;
            case kStepHide:
                hideRetrieving();
                break;
            case kStepDisplay: {
                const int rc = displayFileListPage(page, newDispMode);
                if (result != nullptr) *result = rc;
                break;
            }
            default:
                break;
        }
    });
}

int QVDFolderListWindowController::displayFileListPage(const FileList* page, int newDispMode) {
    // The list's menu was opened for rows that are about to be replaced.
    if (menus.cmsRightClickMenu->isVisible()) menus.cmsRightClickMenu->close();
    // The page shown again (a re-list) keeps the rows the user chose and
    // where the list stands; any other page (another page, order or folder)
    // starts at its first rows, nothing chosen (the columns stay scrolled
    // as they were).
    const std::string pageKey = listedPageKey();
    const bool samePage = pageKey == m_sListedPageKey;
    ListViewPlace place = listViewPlace(views);
    if (!samePage) place = ListViewPlace{{}, 0, place.tableLeft, 0};
    m_sListedPageKey = pageKey;
    int rc = dispFileList(views.arrayController, views.lvIconFileList, views.lvListFileList, views.tableViewFileList,
                          views.btnDispIcon, views.btnDispList, page, newDispMode, &m_pa_htImageListFileListLarge);
    if (rc != kOk) return rc;
    const std::vector<int64_t>* searchIndexes =
        m_p_cSyncOwnerMemberFolderSearchIdxList.empty() ? nullptr : &m_p_cSyncOwnerMemberFolderSearchIdxList;
    rc = dispPaging(views.btnPagingFirst, views.btnPagingBack, views.txtCurrentPage, views.lblPageSeparator,
                    views.lblLastPage, views.btnPagingNext, views.btnPagingLast, searchIndexes);
    if (rc != kOk) return rc;
    rc = dispPankuzu(views.breadcrumb());
    if (rc != kOk) return rc;
    rc = dispSearchArea(views.txtSearch, views.btnSearch);
    if (rc != kOk) return rc;
    rc = dispNaviArea(views.btnNaviBack, views.btnNaviForward, views.btnNaviTop);
    if (rc != kOk) return rc;
    views.lblStatus->clear();
    restoreListViewPlace(views, place);
    // The pictures follow once the page is on screen.
    BrowserItems items;
    items.reserve(static_cast<size_t>(views.arrayController->count()));
    for (const auto& item : views.arrayController->items()) items.push_back(BrowserItem::fromListItem(*item));
    asyncFileListThumb(&m_pa_htImageListFileListLarge, &m_pa_htImageListFileListSmall,
                       m_p_cFileListFileData != nullptr ? m_p_cFileListFileData->getFileId() : "", m_lCurrentPage,
                       items);
    return kOk;
}

void QVDFolderListWindowController::bwFileList_RunWorkerCompleted(const std::shared_ptr<const FileListArgs>&) {
    const int code = m_workers->fileList.errorCode;
    const bool closing = code != kOk && errorRule(code);
    m_workers->fileList.clear();
    m_workers->searchSyncOwnerMemberFolderCancellationPending = false;
    if (closing || isClosed()) {
        dropWaitingListings();
        return;
    }
    // A listing asked for meanwhile starts now: the trees keep the folder
    // chosen for it, and follow what it lists when it ends.
    if (startWaitingListing()) return;
    // After a failure too: the node that failed is no longer highlighted, so
    // choosing it again lists it again.
    treesFollowListedFolder();
}

std::string QVDFolderListWindowController::listedPageKey() const {
    const FileData* listed = m_p_cFileListFileData.get();
    std::string key = listed != nullptr && listed->getFileId() != nullptr ? listed->getFileId() : "";
    for (const std::string& part :
         {std::to_string(m_iFileListApiMode), m_sSearchKeyword, std::to_string(m_lCurrentPage), m_sSort, m_sOrder}) {
        key += '\n' + part;
    }
    return key;
}

void QVDFolderListWindowController::treesFollowListedFolder() {
    const FileData* listed = m_p_cFileListFileData.get();
    const std::string listedId = listed != nullptr && listed->getFileId() != nullptr ? listed->getFileId() : "";
    // Before the first listing the trees keep their selections.
    if (listedId.empty()) return;
    m_pa_chPrevSelectedFileId = listedId;
    for (const bool securitySpace : {false, true}) {
        QVDTreeController* tree = treeController(securitySpace);
        const QVDOutlineView* view = securitySpace ? views.outlineViewSecuritySpace : views.outlineViewOnlineStorage;
        if (tree == nullptr || view == nullptr) continue;
        QVDTreeNode* node = findNodeById(tree->rootNodes(), listedId);
        // A node inside a closed folder, or the top row, is not highlighted.
        if (node != nullptr && view->rowForItem(tree->indexForNode(node)) <= 0) node = nullptr;
        if (node == tree->selectedNode()) continue;
        m_bTreesFollowingList = true;
        tree->selectNode(node);
        m_bTreesFollowingList = false;
    }
}

// ---- going to a folder ------------------------------------------------------------

int QVDFolderListWindowController::gotoFileId(const char* fileId) {
    if (fileId == nullptr || *fileId == '\0') return kErrBadArgument;
    // A listing that runs keeps the window as it is.
    if (fileListIsBusy()) return kOk;
    m_lCurrentPage = 1;
    dispRetrieving();
    adjustRetrieving();
    return asyncFileListWithFileId(fileId, false);
}

// ---- tree events -------------------------------------------------------------------

void QVDFolderListWindowController::listTreeNode(QVDTreeNode* node) {
    // The folder chosen while another listing runs is listed after it (that
    // listing keeps the page, mode and keyword it was asked with).
    const std::shared_ptr<const FileData> folder = copyFileData(node->getFileData());
    listWhenFree([this, folder] {
        m_iFileListApiMode = browser::kApiModeFolderListing;
        m_lCurrentPage = 1;
        m_sSearchKeyword.clear();
        errorRule(asyncFileList(folder.get(), true, false));
    });
}

void QVDFolderListWindowController::trvOnlineStorage_AfterSelect(QVDTreeNode* node) {
    if (m_bOnlineStorageTreeNoProcessing || node == nullptr || node->getFileData() == nullptr) return;
    listTreeNode(node);
}

void QVDFolderListWindowController::trvSecuritySpace_AfterSelect(QVDTreeNode* node) {
    if (m_bSecuritySpaceTreeNoProcessing || node == nullptr) return;
    const QString title = node->title();
    if (title == QString::fromUtf8(browser::kManualbackupRootName) &&
        (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0)) {
        errorRule(asyncFolders(3, node));
        return;
    }
    if (title == QString::fromUtf8(browser::kAutobackupRootName) &&
        (m_p_cAutobackupfolderList == nullptr || m_p_cAutobackupfolderList->getCount() == 0) &&
        m_p_cLoginData != nullptr && m_p_cLoginData->getAuthority() == '0') {
        errorRule(asyncFolders(4, node));
        return;
    }
    const FileData* record = node->getFileData();
    if (record == nullptr) return;
    if (record->isVirtualManualbackupfolder() || record->isVirtualAutobackupfolder()) {
        const std::string fileId = record->getFileId();
        listWhenFree([this, fileId] { errorRule(QVDFolderListInvoke::gotoFileId(fileId.c_str(), true)); });
        return;
    }
    listTreeNode(node);
}

void QVDFolderListWindowController::beforeExpand(QVDTreeNode* node, bool securitySpace) {
    if (!node->childDummyFlg()) return;
    dispLoadingTreeIcon(node, [this](QVDTreeNode* animated) { tmrDispLoadingTreeIcon_Tick(animated); });
    if (securitySpace) {
        asyncSecuritySpaceFolderList(node);
    } else {
        asyncOnlineStorageFolderList(node);
    }
}

void QVDFolderListWindowController::trvOnlineStorage_BeforeExpand(QVDTreeNode* node) {
    // One node of the tree loads at a time.
    if (m_workers->onlineStorageFolderList.busy || node == nullptr || node->getFileData() == nullptr) return;
    beforeExpand(node, false);
}

void QVDFolderListWindowController::trvSecuritySpace_BeforeExpand(QVDTreeNode* node) {
    if (m_workers->securitySpaceFolderList.busy || m_workers->folders.busy || node == nullptr) return;
    const QString title = node->title();
    if (title == QString::fromUtf8(browser::kManualbackupRootName) &&
        (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0)) {
        errorRule(asyncFolders(1, node));
        return;
    }
    if (title == QString::fromUtf8(browser::kAutobackupRootName) &&
        (m_p_cAutobackupfolderList == nullptr || m_p_cAutobackupfolderList->getCount() == 0) &&
        m_p_cLoginData != nullptr && m_p_cLoginData->getAuthority() == '0') {
        errorRule(asyncFolders(2, node));
        return;
    }
    if (node->getFileData() == nullptr) return;
    beforeExpand(node, true);
}

// The view's part: an opening node loads its sub-folders; a new selection
// lists its folder, unless it is the folder the tree listed last.
void QVDFolderListWindowController::outlineViewItemWillExpand(QVDOutlineView* view, QVDTreeNode* node) {
    if (node == nullptr) return;
    const bool securitySpace = view == views.outlineViewSecuritySpace;
    // While the node's sub-folders load, the tree is rebuilt under the
    // selection: the selection changes that brings list nothing. The
    // folder-list worker clears the flag when it ends; an expand that loads
    // nothing changes no selection, so the user's next click lists.
    m_bIsExpanding = true;
    if (securitySpace) {
        trvSecuritySpace_BeforeExpand(node);
    } else {
        trvOnlineStorage_BeforeExpand(node);
    }
    const WorkerState& loader = securitySpace ? m_workers->securitySpaceFolderList : m_workers->onlineStorageFolderList;
    if (!loader.busy) m_bIsExpanding = false;
}

void QVDFolderListWindowController::outlineViewItemWillCollapse() {
    // A collapse keeps the selection in these views: nothing to hold back,
    // unless a node's sub-folders still load.
    m_bIsExpanding = m_workers->onlineStorageFolderList.busy || m_workers->securitySpaceFolderList.busy;
}

void QVDFolderListWindowController::outlineViewSelectionDidChange(QVDOutlineView* view) {
    // The window's own first selection lists the first root folder itself.
    if (!m_bWindowLoaded || view == nullptr || m_bTreesFollowingList) return;
    const bool securitySpace = view == views.outlineViewSecuritySpace;
    QVDTreeNode* node = treeController(securitySpace)->selectedNode();
    if (node == nullptr) return;
    // A selection the tree's menu (or a drag) makes is its own, also while
    // a node's sub-folders load: it neither stands for the opening click
    // nor lists anything, nor counts as the folder chosen last (a click on
    // the folder a drag went over lists it).
    if (securitySpace ? m_bSecuritySpaceTreeNoProcessing : m_bOnlineStorageTreeNoProcessing) return;
    if (m_bIsExpanding) {
        // The click that opened the node took the selection: the highlight
        // goes back to the listed folder, so a click on the node lists it.
        m_bIsExpanding = false;
        treesFollowListedFolder();
        return;
    }
    treeNodeChosen(view, node);
}

void QVDFolderListWindowController::outlineViewClicked(QVDOutlineView* view, QVDTreeNode* node) {
    // A click that changed the selection has been handled as a selection.
    if (!m_bWindowLoaded || view == nullptr || node == nullptr || m_bIsExpanding) return;
    treeNodeChosen(view, node);
}

void QVDFolderListWindowController::treeNodeChosen(QVDOutlineView* view, QVDTreeNode* node) {
    const bool securitySpace = view == views.outlineViewSecuritySpace;
    // The tree's top row lists nothing.
    if (view->rowForItem(treeController(securitySpace)->indexForNode(node)) == 0) return;
    const FileData* record = node->getFileData();
    const std::string fileId = record != nullptr ? record->getFileId() : "";
    if (!fileId.empty() && fileId == m_pa_chPrevSelectedFileId) return;
    m_pa_chPrevSelectedFileId = fileId;
    if (securitySpace) {
        trvSecuritySpace_AfterSelect(node);
    } else {
        trvOnlineStorage_AfterSelect(node);
    }
}

// ---- tree drag and drop -------------------------------------------------------------

int QVDFolderListWindowController::uploadOrAskTags(const std::vector<std::string>& pathList, const FileData* toFileData,
                                                   int toControl) {
    if (checkOpenTagInputScreen(toFileData)) {
        openTagInputScreen(pathList, toFileData, toControl);
        return kOk;
    }
    return asyncUpload(pathList, toFileData, nullptr, toControl);
}

void QVDFolderListWindowController::trvOnlineStorage_DragEnter() {
    m_bOnlineStorageTreeNoProcessing = true;
    views.outlineViewOnlineStorage->setFocus();
}

void QVDFolderListWindowController::trvSecuritySpace_DragEnter() {
    m_bSecuritySpaceTreeNoProcessing = true;
    views.outlineViewSecuritySpace->setFocus();
}

void QVDFolderListWindowController::trvOnlineStorage_DragLeave() { m_bOnlineStorageTreeNoProcessing = false; }

void QVDFolderListWindowController::trvSecuritySpace_DragLeave() { m_bSecuritySpaceTreeNoProcessing = false; }

int QVDFolderListWindowController::treeDragOver(QVDTreeNode* node, const QMimeData* data, bool securitySpace) {
    m_bDataFormatsFileDrop = !localFilesOf(data).empty();
    QVDTreeController* tree = treeController(securitySpace);
    // The tree's top row takes nothing, nor does a drag of neither files
    // nor the browser's own items.
    if (node == nullptr || node->parent() == nullptr || !dropCarriesSomething(data)) {
        tree->clearSelection();
        return browser::kDragOperationNone;
    }
    tree->selectNode(node);
    const CommandFlags flags = commandFlags(node->getFileData(), {}, kRulesForDropTarget);
    return flags.paste ? browser::kDragOperationMove : browser::kDragOperationNone;
}

int QVDFolderListWindowController::trvOnlineStorage_DragOver(QVDTreeNode* node, const QMimeData* data) {
    return treeDragOver(node, data, false);
}

int QVDFolderListWindowController::trvSecuritySpace_DragOver(QVDTreeNode* node, const QMimeData* data) {
    return treeDragOver(node, data, true);
}

void QVDFolderListWindowController::treeDragDrop(const QMimeData* data, bool securitySpace) {
    if (securitySpace) {
        m_bSecuritySpaceTreeNoProcessing = false;
    } else {
        m_bOnlineStorageTreeNoProcessing = false;
    }
    QVDTreeNode* node = treeController(securitySpace)->selectedNode();
    const FileData* target = node != nullptr ? node->getFileData() : nullptr;
    if (target == nullptr) return;
    const int control = securitySpace ? browser::kControlSecuritySpaceTree : browser::kControlOnlineStorageTree;
    const std::vector<std::string> paths = localFilesOf(data);
    int rc = kOk;
    if (!paths.empty()) {
        rc = uploadOrAskTags(paths, target, control);
    } else {
        if (data == nullptr || !data->hasFormat(kRowDragType) || m_dropItems.empty()) return;
        if (!showMoveConfirmDialog(target->isAutoDelete())) return;
        rc = asyncMove(m_dropItems, m_p_cSourceParentFileData.get(), target, m_iSourceControl, control);
    }
    errorRule(rc);
}

void QVDFolderListWindowController::trvOnlineStorage_DragDrop(const QMimeData* data) { treeDragDrop(data, false); }

void QVDFolderListWindowController::trvSecuritySpace_DragDrop(const QMimeData* data) { treeDragDrop(data, true); }

bool QVDFolderListWindowController::treeItemDrag(QVDTreeNode* node, bool securitySpace) {
    if (node == nullptr) return false;
    const FileData* parent = node->parent() != nullptr ? node->parent()->getFileData() : nullptr;
    const CommandFlags flags = commandFlags(parent, {BrowserItem::fromTreeNode(*node)}, kRulesForDragStart);
    if (!flags.cut && !flags.download && !flags.generationDownload) return false;
    m_dropItems = {BrowserItem::fromTreeNode(*node)};
    m_iSourceControl = securitySpace ? browser::kControlSecuritySpaceTree : browser::kControlOnlineStorageTree;
    auto source = std::make_unique<FileData>();
    if (parent != nullptr) source->copy(parent);
    m_p_cSourceParentFileData = std::move(source);
    return true;
}

bool QVDFolderListWindowController::trvOnlineStorage_ItemDrag(QVDTreeNode* node) { return treeItemDrag(node, false); }

bool QVDFolderListWindowController::trvSecuritySpace_ItemDrag(QVDTreeNode* node) { return treeItemDrag(node, true); }

// ---- tree keys ----------------------------------------------------------------------

void QVDFolderListWindowController::treeKeyDown(int keyCode, bool securitySpace) {
    if (keyCode == browser::kKeyReload) {
        if (!securitySpace) {
            asyncRootFolders();
        } else if (!m_workers->folders.busy) {
            errorRule(dispSecuritySpaceFolderList(views.treeControllerSecuritySpace, views.outlineViewSecuritySpace));
        }
        return;
    }
    treeCommand(keyCode, securitySpace, treeController(securitySpace)->selectedNode());
}

void QVDFolderListWindowController::treeCommand(int keyCode, bool securitySpace, QVDTreeNode* node) {
    if (node == nullptr) return;
    const int control = securitySpace ? browser::kControlSecuritySpaceTree : browser::kControlOnlineStorageTree;
    const FileData* parent = node->parent() != nullptr ? node->parent()->getFileData() : nullptr;
    int rc = kOk;
    switch (keyCode) {
        case browser::kKeyCopy:
        case browser::kKeyCut: {
            const CommandFlags flags = commandFlags(parent, {BrowserItem::fromTreeNode(*node)}, kRulesForCommand);
            const bool copy = keyCode == browser::kKeyCopy;
            if (!(copy ? flags.copy : flags.cut)) return;
            rc = copy ? copyItems(control, node) : cutItems(control, node);
            // The browser's own clipboard wins over files copied elsewhere.
            if (rc == kOk) clearPasteboard();
            break;
        }
        case browser::kKeyPaste: {
            const FileData* target = node->getFileData();
            if (!commandFlags(target, {}, kRulesForCommand).paste) return;
            if (filePathExists()) {
                rc = uploadOrAskTags(pasteboardFilePaths(), target, control);
            } else {
                rc = pasteItems(control, node, target);
            }
            break;
        }
        default:
            return;
    }
    errorRule(rc);
}

void QVDFolderListWindowController::trvOnlineStorage_KeyDown(int keyCode) { treeKeyDown(keyCode, false); }

void QVDFolderListWindowController::trvSecuritySpace_KeyDown(int keyCode) { treeKeyDown(keyCode, true); }

// ---- breadcrumb --------------------------------------------------------------------

void QVDFolderListWindowController::lblBreadcrumb_LinkClicked(int number) {
    // Links 1 to 5; the sixth label is the folder listed.
    if (number < 1 || number > 5) return;
    const QVDLink* link = views.lblBreadcrumb[static_cast<size_t>(number - 1)];
    if (link == nullptr || !link->getLinkEnabled()) return;
    const std::string fileId = link->getFileId();
    if (fileId.empty()) return;
    if (number == 1 && fileId == browser::kVirtualManualbackupfolderId &&
        (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0)) {
        errorRule(asyncFolders(3, nullptr));
        return;
    }
    if (fileListIsBusy()) return;
    errorRule(QVDFolderListInvoke::gotoFileId(fileId.c_str(), true));
}

// ---- what other areas fill in -------------------------------------------------------

bool QVDFolderListWindowController::checkOpenTagInputScreen(const FileData* toFileData) {
    return QVDFolderListInvoke::checkOpenTagInputScreen(toFileData);
}

void QVDFolderListWindowController::openTagInputScreen(const std::vector<std::string>& pathList,
                                                       const FileData* toFileData, int toControl) {
    errorRule(QVDFolderListInvoke::openTagInputScreen(pathList, toFileData, toControl));
}

}  // namespace tenmori
