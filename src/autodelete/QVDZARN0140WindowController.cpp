/*
 * Shows a modal tree of storage folders and hands back the one chosen as the destination of a CSV
 * file. The roots are built on load, and a folder's children are fetched when it is first
 * expanded. A worker thread does the fetching and posts each step back as a small code, so the
 * tree is changed in those posted steps and not by the worker. Selecting a node decides whether
 * the select button is enabled and stores the folder's id and path, which the button then confirms
 * by closing the screen. Two busy flags keep each kind of fetch to one at a time.
 */
#include "autodelete/QVDZARN0140WindowController.h"

#include <QLabel>

#include "api/ApiRootFolders.h"
#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "autodelete/AutoDeleteListRules.h"
#include "autodelete/AutoDeleteScreens.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/ImageTables.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kDestinationWidth = 460;
constexpr int kDestinationHeight = 520;
// The loading animation's step.
constexpr int kRunningStepMs = 70;
// Passed to the security area's list call; the online storage call in the same loop takes no
// timeout argument.
constexpr int kFolderListTimeoutSeconds = 120;

const QString kOnlineStorage = QStringLiteral("オンラインストレージ");
const QString kSecurityArea = QStringLiteral("セキュリティ領域（フォルダ）");
// Both the node's title and the text trvFolderList_AfterSelect compares to recognise that node, so
// the two must stay the same constant.
const QString kManualBackup = QStringLiteral("手動バックアップ");

// Picks the image key for the folder under the manual backup node. The tests run from special to
// general: a manual backup folder gets its own key even if its file type is '3', and the folder
// flag counts only when neither earlier test matched.
QString keyOfManualbackup(const FileData& folder) {
    if (folder.isManualbackupfolder()) return QStringLiteral("ManualUserFolder");
    if (folder.getFileType() == '3') return QStringLiteral("AutoUserFolder");
    return folder.getFolderFlg() == '1' ? QStringLiteral("dir") : QStringLiteral("file");
}

}  // namespace

QVDZARN0140WindowController::QVDZARN0140WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = 4;
}

QVDZARN0140WindowController::~QVDZARN0140WindowController() {
    // The nodes' timers go with the tree.
    if (treeControllerFolderList != nullptr) treeControllerFolderList->removeAllNodes();
}

void QVDZARN0140WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kDestinationWidth, kDestinationHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kDestinationWidth, kDestinationHeight);
    auto* title = new QLabel(QStringLiteral("CSVファイルの保存先フォルダを選択してください。"), root);
    title->setGeometry(20, 14, kDestinationWidth - 40, 24);
    treeControllerFolderList = new QVDTreeController(this);
    outlineViewFolderList = new QVDOutlineView(root);
    outlineViewFolderList->setGeometry(20, 46, kDestinationWidth - 40, kDestinationHeight - 120);
    outlineViewFolderList->setTreeController(treeControllerFolderList);
    outlineViewFolderList->setRootSelectable(false);
    // Fires for expansions made by code as well as by the user. The roots expanded in
    // dispFolderList pass through here too, and are turned away because they carry no record.
    QObject::connect(outlineViewFolderList, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        trvFolderList_BeforeExpand(QVDTreeController::nodeFromIndex(index));
    });
    // A cleared selection also arrives here, and trvFolderList_AfterSelect answers a null node by
    // disabling the select button.
    QObject::connect(treeControllerFolderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { trvFolderList_AfterSelect(treeControllerFolderList->selectedNode()); });

    btnCancel = new QVDButton(root);
    btnCancel->setText(QStringLiteral("キャンセル"));
    btnCancel->setNormalImage(imageNamed("btnCancel"));
    btnCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnCancel->setImage(imageNamed("btnCancel"));
    btnCancel->setHoverChanged(true);
    // The two buttons sit evenly about the middle: with a width of 460 this one spans 100 to 220
    // and the select button 240 to 360, leaving 100 on either side.
    btnCancel->setGeometry(kDestinationWidth / 2 - 130, kDestinationHeight - 56, 120, 32);
    btnSelectFolder = new QVDButton(root);
    btnSelectFolder->setText(QStringLiteral("選択"));
    btnSelectFolder->setTitleColor(Qt::white);
    btnSelectFolder->setNormalImage(imageNamed("imgBtnSelOutFd"));
    btnSelectFolder->setHoverImage(imageNamed("imgBtnSelOutFdOv"));
    btnSelectFolder->setInvalidImage(imageNamed("imgBtnSelOutFdIvd"));
    btnSelectFolder->setGeometry(kDestinationWidth / 2 + 10, kDestinationHeight - 56, 120, 32);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    QObject::connect(btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolder_Click(); });
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSelectFolder->setObjectName(QStringLiteral("btnSelectFolder"));
}

void QVDZARN0140WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QPalette background = window()->palette();
    background.setColor(QPalette::Window, Qt::white);
    window()->setPalette(background);
    window()->setAutoFillBackground(true);
    setSelectEnabled(false);
    // Must run before dispFolderList, which adds the security area root only if this record
    // exists. With any other plan, or with no login data, the tree shows the online storage alone.
    if (m_p_cLoginData != nullptr && m_p_cLoginData->getPlan() == '2') makeVirtualManualbackupfolderData();
    initTreeImageList();
    dispFolderList();
}

void QVDZARN0140WindowController::setSelectEnabled(bool enabled) { btnSelectFolder->setEnabled(enabled); }

// Builds a local record for the manual backup node, which stands for a heading and not for a
// folder that can be chosen. The virtual flag is what makes trvFolderList_AfterSelect refuse it as
// a destination.
void QVDZARN0140WindowController::makeVirtualManualbackupfolderData() {
    auto record = std::make_unique<FileData>();
    record->setFileId("virtualManualbackupfolder");
    record->setFileName("手動バックアップ");
    record->setFilePath("//手動バックアップ");
    record->setFileIdPath("//virtualManualbackupfolder");
    record->setFileKind('1');
    record->setFolderFlg('1');
    if (m_p_cLoginData != nullptr) record->setAccountId(m_p_cLoginData->getAccountId());
    record->setVirtualManualbackupfolder(true);
    m_p_cVirtualManualbackupfolderData = std::move(record);
}

// Fills the key-to-image table before the first node is made. Built-in images use their small
// variant, so an entry whose image is "abc" loads "abcSmall".
void QVDZARN0140WindowController::initTreeImageList() {
    for (const browser::ImageEntry& entry : browser::builtInImages()) {
        const QString small = QString::fromUtf8(entry.image) + QStringLiteral("Small");
        m_pa_htImageListTreeSmall.insert(QString::fromUtf8(entry.key), imageNamed(small.toUtf8().constData()));
    }
    // The animation frames are loaded under their plain names, without the "Small" suffix. Their
    // keys must be in the same table because the animation works by swapping a node's image key.
    for (const browser::ImageEntry& entry : browser::runningImages()) {
        m_pa_htImageListTreeSmall.insert(QString::fromUtf8(entry.key), imageNamed(entry.image));
    }
    treeControllerFolderList->setImageList(m_pa_htImageListTreeSmall);
}

// Makes a node without attaching it; the parent serves only to build the full path, such as
// "オンラインストレージ/マイフォルダ", and the caller adds the node. A null record gives a leaf, so callers that
// add children to such a node must clear the leaf state themselves.
std::unique_ptr<QVDTreeNode> QVDZARN0140WindowController::folderNode(QVDTreeNode* parent, const QString& title,
                                                                     const QString& key, const FileData* record) const {
    auto node = std::make_unique<QVDTreeNode>();
    node->setTitle(title);
    node->setImageKey(key);
    node->rebuildName();
    node->setFullPath(parent != nullptr ? parent->fullPath() + QLatin1Char('/') + title : title);
    if (record != nullptr) {
        node->setFileData(record);
        node->setIsLeaf(false);
        // Marks the children as not yet fetched. trvFolderList_BeforeExpand starts a fetch only
        // while this is set.
        node->setChildDummyFlg(true);
    } else {
        node->setIsLeaf(true);
    }
    return node;
}

void QVDZARN0140WindowController::dispFolderList() {
    treeControllerFolderList->removeAllNodes();
    auto online = folderNode(nullptr, kOnlineStorage, QStringLiteral("OnlineStorage"), nullptr);
    online->setIsLeaf(false);
    // Taken before the unique_ptr is moved into the tree, since the node is still needed
    // afterwards to find its index and expand it.
    QVDTreeNode* onlineNode = online.get();
    online->addChild(
        folderNode(onlineNode, QStringLiteral("マイフォルダ"), QStringLiteral("dir_my"), m_p_cMyfolderData));
    online->addChild(
        folderNode(onlineNode, QStringLiteral("グループフォルダ"), QStringLiteral("dir_group"), m_p_cGroupfolderData));
    treeControllerFolderList->addRootNode(std::move(online));
    outlineViewFolderList->expand(treeControllerFolderList->indexForNode(onlineNode));

    if (m_p_cVirtualManualbackupfolderData != nullptr) {
        auto security = folderNode(nullptr, kSecurityArea, QStringLiteral("SecurityArea"), nullptr);
        security->setIsLeaf(false);
        QVDTreeNode* securityNode = security.get();
        auto manual = folderNode(securityNode, kManualBackup, QStringLiteral("dir_device"), nullptr);
        manual->setFileData(m_p_cVirtualManualbackupfolderData.get());
        QVDTreeNode* manualNode = manual.get();
        security->addChild(std::move(manual));
        treeControllerFolderList->addRootNode(std::move(security));
        // With the manual backup folder already known, its node is added at once. Otherwise the
        // heading stays childless until the user selects it, which starts asyncFolders.
        if (m_p_cManualbackupfolderList != nullptr && m_p_cManualbackupfolderList->getCount() > 0 &&
            m_p_cManualbackupfolderData != nullptr) {
            addManualbackupChild(manualNode, *m_p_cManualbackupfolderData);
        }
        outlineViewFolderList->expand(treeControllerFolderList->indexForNode(securityNode));
    }
    treeControllerFolderList->clearSelection();
}

// The parent may have been made as a leaf, so that is cleared first. The new child carries a
// record and therefore fetches its own sub-folders when expanded.
void QVDZARN0140WindowController::addManualbackupChild(QVDTreeNode* parent, const FileData& folder) {
    const QString title = QString::fromUtf8(folder.getFileName());
    parent->setIsLeaf(false);
    treeControllerFolderList->appendChild(parent, folderNode(parent, title, keyOfManualbackup(folder), &folder));
}

// ---- the loading animation --------------------------------------------------------------------

void QVDZARN0140WindowController::dispLoadingTreeIcon(QVDTreeNode* node) {
    // Saves the normal key for hideLoadingTreeIcon. The two calls must be paired: a second start
    // before the hide would save an animation frame as the normal key.
    node->setTmpImageKey(node->imageKey());
    // A plain repeating timer: it runs in the modal run's event loop too.
    node->startTimer(kRunningStepMs, [node] {
        // The node's current key is the animation's only state: each tick looks up the frame that
        // follows it.
        node->setImageKey(QString::fromUtf8(browser::nextRunningFrame(node->imageKey().toUtf8().constData())));
        node->rebuildName();
    });
}

void QVDZARN0140WindowController::hideLoadingTreeIcon(QVDTreeNode* node) {
    // Without this the next tick would replace the restored key with a frame again.
    node->stopTimer();
    node->setImageKey(node->tmpImageKey());
    node->rebuildName();
}

// ---- expanding a folder ---------------------------------------------------------------------

void QVDZARN0140WindowController::trvFolderList_BeforeExpand(QVDTreeNode* node) {
    // The flag is cleared only when a fetch reaches its end, so a folder whose fetch failed or was
    // refused is fetched again at its next expansion, while a completed one is not.
    if (node == nullptr || node->getFileData() == nullptr || !node->childDummyFlg()) return;
    asyncFolderList(node);
}

void QVDZARN0140WindowController::asyncFolderList(QVDTreeNode* node) {
    // One at a time; a refused node stays to be fetched.
    if (m_bFolderListIsBusy) return;
    m_bFolderListIsBusy = true;
    dispLoadingTreeIcon(node);
    // The worker reads this copy and not the node's record, which belongs to the GUI side. The
    // node pointer itself is merely carried along into the posted steps.
    auto record = std::make_shared<FileData>();
    record->copy(node->getFileData());
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    const LoginData* loginData = m_p_cLoginData;
    auto code = std::make_shared<int>(kOk);
    startWorker(
        [this, node, record, ids, loginData, code] { *code = bwFolderList_DoWork(node, *record, ids, loginData); },
        [this, node, code] { bwFolderList_RunWorkerCompleted(node, *code); });
}

// The node's sub-folders a hundred at a time, each page handed to the GUI
// thread as it comes; 0 or the code that ended the fetch.
int QVDZARN0140WindowController::bwFolderList_DoWork(QVDTreeNode* node, const FileData& record, const SessionIds& ids,
                                                     const LoginData* loginData) {
    // Clears what an earlier, broken-off fetch may have left, so that a repeated fetch does not
    // list the same folders twice.
    postCompletion([this, node] { bwFolderList_ProgressChanged(node, -1, nullptr); });
    const bool security = record.isSecuritySpace();
    int code = kOk;
    // A page shorter than the page size ends the loop. With 250 folders the pages hold 100, 100
    // and 50. With exactly 200, a third request at offset 200 returns nothing and ends it as
    // complete, not as an empty folder, because the offset is not 0.
    for (int64_t offset = 0;; offset += kPageSize) {
        // A new list for each pass, so the worker never writes to a page it has already posted.
        auto page = std::make_shared<FileList>();
        int64_t total = 0;
        code = security ? api::getSecuritybackupFileListWithOwner(
                              page.get(), &total, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                              record.getFileId(), nullptr, nullptr, kPageSize, offset, "folder", nullptr, nullptr,
                              nullptr, nullptr, kFolderListTimeoutSeconds)
                        : api::getFileList(page.get(), &total, m_p_cConnectSettings, m_p_cClientData, loginData,
                                           ids.sessionId.c_str(), record.getFileId(), nullptr, nullptr, kPageSize,
                                           offset, "folder", nullptr, nullptr, nullptr, '0', '0', '0', '1', '1', '1');
        // Replaced by the code for an unavailable folder list, so that the completion applies the
        // error rule for that case; the log entry carries the replaced code as well.
        if (code == kErrPathMissing) {
            writeErrorLogWithInteger("AutoDeleteSetting/QVDZARN0140WindowController", __func__, __LINE__,
                                     "the folder is gone", ids.loginId.c_str(), "code", kErrFolderListUnavailable);
            code = kErrFolderListUnavailable;
        }
        // Leaving here posts neither -2 nor -5, so the node stays marked as unfetched. Pages that
        // already arrived remain visible until the next attempt clears them.
        if (code != kOk) {
            endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            break;
        }
        const int64_t count = page->getCount();
        if (count == 0 && offset == 0) {
            postCompletion([this, node] { bwFolderList_ProgressChanged(node, -5, nullptr); });
            break;
        }
        if (count > 0) postCompletion([this, node, page] { bwFolderList_ProgressChanged(node, -3, page); });
        if (count < kPageSize) {
            postCompletion([this, node] { bwFolderList_ProgressChanged(node, -2, nullptr); });
            break;
        }
    }
    // Each way out of the loop leads here, so the loading icon is taken down after a failure too.
    postCompletion([this, node] { bwFolderList_ProgressChanged(node, -4, nullptr); });
    return code;
}

// Applies one worker step to the tree: -1 clears the children, -3 appends a page, -2 marks the
// list complete, -5 marks the folder empty and -4 ends the animation. Only -3 comes with a page;
// the others pass null.
void QVDZARN0140WindowController::bwFolderList_ProgressChanged(QVDTreeNode* node, int step,
                                                               const std::shared_ptr<FileList>& page) {
    switch (step) {
        case -1:
            treeControllerFolderList->removeChildren(node);
            break;
        case -3: {
            QVDTreeNode::Nodes children;
            for (int64_t i = 0; i < page->getCount(); ++i) {
                const FileData* folder = page->getFileData(i);
                if (folder == nullptr) break;
                children.push_back(folderNode(node, QString::fromUtf8(folder->getFileName()),
                                              autodelete::treeImageKey(QString::fromUtf8(folder->getThumbUrl())),
                                              folder));
            }
            treeControllerFolderList->appendChildren(node, std::move(children));
            break;
        }
        case -2:
            node->setChildDummyFlg(false);
            break;
        case -5:  // an empty folder
            node->setChildDummyFlg(false);
            node->setIsLeaf(true);
            break;
        case -4:
            hideLoadingTreeIcon(node);
            break;
        default:
            break;
    }
}

void QVDZARN0140WindowController::bwFolderList_RunWorkerCompleted(QVDTreeNode* node, int code) {
    (void)node;
    // Released on failure as well, and before the error rule is applied; otherwise no folder could
    // be fetched again.
    m_bFolderListIsBusy = false;
    if (code != kOk) applyErrorRule(this, code);
}

// ---- choosing ---------------------------------------------------------------------------

void QVDZARN0140WindowController::trvFolderList_AfterSelect(QVDTreeNode* node) {
    if (node == nullptr) {
        setSelectEnabled(false);
        return;
    }
    // The list fetched by this screen takes precedence over the one handed in, which may have been
    // null or empty when the screen opened.
    const FileList* manualList =
        ownManualbackupfolderList_ != nullptr ? ownManualbackupfolderList_.get() : m_p_cManualbackupfolderList;
    // Selecting the heading while no list is known starts the fetch instead of choosing a
    // destination.
    if (node->title() == kManualBackup && (manualList == nullptr || manualList->getCount() == 0)) {
        setSelectEnabled(false);
        asyncFolders(node);
        return;
    }
    const FileData* record = node->getFileData();
    // A destination needs a real record, neither of the virtual headings, and a path and view-only
    // state that isAllowedFolder accepts.
    const bool valid = record != nullptr && !record->isVirtualManualbackupfolder() &&
                       !record->isVirtualAutobackupfolder() &&
                       autodelete::isAllowedFolder(QString::fromUtf8(record->getFilePath()), record->isViewOnly());
    if (valid) {
        // Stored at selection, not at the click. An invalid selection leaves the earlier values in
        // place, and the disabled button keeps them from being confirmed.
        m_p_sSaveDestFileId = QString::fromUtf8(record->getFileId());
        m_p_sSaveDestFilePath =
            QVDCommon::convertFilePathToClientPath(record, m_p_cLoginData, m_p_cAutobackupfolderList, manualList).path;
    }
    setSelectEnabled(valid);
}

void QVDZARN0140WindowController::asyncFolders(QVDTreeNode* node) {
    // Separate from m_bFolderListIsBusy, so a folder can be expanded while the manual backup
    // folder is being fetched.
    if (m_bFoldersIsBusy) return;
    m_bFoldersIsBusy = true;
    dispLoadingTreeIcon(node);
    struct Answer {
        FileData folder;
        FileList list;
        int code = kOk;
    };
    // Shared by the worker, which fills it, and the completion, which reads it, so it lives until
    // both are done.
    auto answer = std::make_shared<Answer>();
    auto login = std::make_shared<LoginData>();
    if (m_p_cLoginData != nullptr) login->copy(m_p_cLoginData);
    const SessionIds ids = sessionIdsOf(*login);
    startWorker(
        [this, answer, login, ids] {
            answer->code = api::getManualbackupfolderList(&answer->folder, &answer->list, m_p_cConnectSettings,
                                                          m_p_cClientData, login.get(), true, false);
            endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        },
        [this, node, answer] {
            // Comes before the check of the code so that the icon and the busy flag are reset on
            // failure too, and selecting the heading again can retry.
            hideLoadingTreeIcon(node);
            m_bFoldersIsBusy = false;
            if (answer->code != kOk) {
                applyErrorRule(this, answer->code);
                return;
            }
            // Kept as members so that later selections convert paths with this list; the
            // application delegate is given the same data below.
            ownManualbackupfolderData_ = std::make_unique<FileData>();
            ownManualbackupfolderData_->copy(&answer->folder);
            ownManualbackupfolderList_ = std::make_unique<FileList>();
            ownManualbackupfolderList_->copy(&answer->list);
            if (ApplicationDelegate* app = applicationDelegate()) {
                app->setManualBackupData(&answer->folder);
                app->setManualBackupList(&answer->list);
            }
            addManualbackupChild(node, answer->folder);
            outlineViewFolderList->expand(treeControllerFolderList->indexForNode(node));
        });
}

// ---- the buttons ------------------------------------------------------------------------

void QVDZARN0140WindowController::btnSelectFolder_Click() {
    // Tells the opener that the stored id and path are a confirmed choice.
    m_bSaveDestSpecFlg = true;
    closeSelf(true, autodelete::kFormCsvDestinationDone);
}

void QVDZARN0140WindowController::btnCancel_Click() {
    // The id and path may still hold a folder selected before the cancel, so this flag is what
    // marks them as not chosen.
    m_bSaveDestSpecFlg = false;
    closeSelf(false);
}

}  // namespace tenmori
