/*
 * Lets the user walk from two virtual top folders down into the online storage or the
 * manual-backup area and choose files or folders there. m_iRootFlg holds the area and
 * m_p_cFileListFileData the folder shown; navigation sets the area, the page and the search flag,
 * then calls asyncFileList, which asks the server on a worker. Its completion on the GUI thread
 * takes over the folder record, fills the rows, draws the breadcrumb, starts the pictures and
 * releases the flags. The virtual levels are drawn at once by setVirtualFolderIcon, and
 * manual-backup pages are cut from a list that asyncFolders fetches beforehand.
 */
#include "mynumber/files/QVDZARP0230WindowController.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QRegularExpression>
#include <QScrollBar>
#include <cerrno>
#include <string_view>

#include "api/ApiRootFolders.h"
#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/files/RelatedFileRules.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Breadcrumb.h"
#include "ui/Fonts.h"
#include "ui/IdPath.h"
#include "ui/ImageResources.h"
#include "ui/Paging.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCollectionViewItem.h"
#include "ui/QVDImageView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr const char* kTreeLoading = "取得中";
// Key of the placeholder picture in the icon set, shown in a row until its own picture arrives.
constexpr const char* kTreeDefaultKey = "default";
// These names are more than labels: the virtual rows carry no record, so a double click tells them
// apart by comparing the row's text with them.
constexpr const char* kTreeOnlineStorageName = "オンラインストレージ";
constexpr const char* kTreeSecurityAreaName = "セキュリティ領域（フォルダ）";
constexpr const char* kTreeManualBackupName = "手動バックアップ";
// asyncFileList compares a nameless folder's path with this one and the next to see that it is a
// virtual root, for which there are no details to read.
constexpr const char* kTreeOnlineStoragePath = "//オンラインストレージ";
constexpr const char* kTreeSecurityAreaPath = "//セキュリティ領域（フォルダ）";
constexpr const char* kTreeOnlineStorageIdPath = "//virtualOnlineStoragefolder";
// lblBreadcrumb_LinkClicked compares a link's id with these three. convertFilePathToClientPath
// writes the same strings out inside its id paths, so the two places have to change together.
constexpr const char* kTreeVirtualOnlineStorageId = "virtualOnlineStoragefolder";
constexpr const char* kTreeVirtualSecuritySpaceId = "virtualSecuritySpacefolder";
constexpr const char* kTreeVirtualManualbackupId = "virtualManualbackupfolder";
// The security area's listings may take long.
constexpr int kTreeSecurityListTimeout = 120;
// The names of the online storage's root folders.
constexpr const char* kTreeRootFolderNames[] = {"マイフォルダ", "グループフォルダ", "契約者間同期フォルダ"};

QString treeText(const std::string& text) { return QString::fromStdString(text); }

// Tells whether going up from the folder leads to the online storage's virtual root. Either the
// name is one of the root names, or the record has an id but no path.
bool isTreeRootFolder(const FileData& folder) {
    const std::string_view name = folder.getFileName();
    for (const char* root : kTreeRootFolderNames) {
        if (name == root) return true;
    }
    return *folder.getFileId() != '\0' && *folder.getFilePath() == '\0';
}

}  // namespace

// One listing: the worker's copies in, the folder and its rows out.
struct QVDZARP0230WindowController::ListAnswer {
    // Stays kOk until a step on the worker fails; the completion chooses between rows and error
    // handling by it.
    int code = kOk;
    // The folder's record once its details are known; it becomes the
    // current folder on the GUI thread.
    bool folderKnown = false;
    // Starts as a copy of what the caller knows, perhaps just an id, and is replaced by the
    // server's record when details were read.
    FileData folder;
    FileList list;
    // Used for the page count when the list itself carries no overall count.
    int64_t total = 0;
};

QVDZARP0230WindowController::QVDZARP0230WindowController(QObject* parent) : QVDStoragePickerWindowController(parent) {}

QVDZARP0230WindowController::~QVDZARP0230WindowController() = default;

// ---- window ------------------------------------------------------------------------

void QVDZARP0230WindowController::buildWindow(QVDWindow* window) {
    // Fixed before buildPickerRows, which places the bottom buttons from the window's size.
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const QFont plain = layoutFont(QStringLiteral("Lucida Grande"), 12, false);

    buildPickerHeading(window);

    btnNaviTop = mynumber::makeImageButton(window, QRectF(), "imgBtnBkToTp", "imgBtnBkToTpIvd", "imgBtnBkToTpOv",
                                           QStringLiteral("上へ"));
    btnNaviTop->setGeometry(20, 70, 60, 24);
    lblBreadcrumbParent = new QLabel(window);
    lblBreadcrumbParent->setFont(plain);
    lblBreadcrumbParent->setGeometry(86, 72, 18, 18);
    flpBreadcrumb = new QWidget(window);
    flpBreadcrumb->setGeometry(104, 68, kWidth - 20 - 104, 36);
    // Scaled once here and shared by the breadcrumb pictures.
    const QPixmap folderPicture = imageNamed("icnFolder").scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The positions given here are start values with the right heights; dispPankuzu moves the
    // pictures and links that it shows.
    for (int i = 0; i < kBreadcrumbLinks; ++i) {
        picBreadcrumb[i] = new QVDImageView(flpBreadcrumb);
        picBreadcrumb[i]->setImage(folderPicture);
        picBreadcrumb[i]->setGeometry(0, 3, 16, 16);
        lblBreadcrumb[i] = new QVDLink(flpBreadcrumb);
        lblBreadcrumb[i]->setFont(plain);
        lblBreadcrumb[i]->setGeometry(18, 2, 80, 18);
        lblBreadcrumb[i]->setLinkEnabledColor(QColor(12, 67, 183));
        lblBreadcrumb[i]->setLinkDisabledColor(Qt::black);
    }

    btnFrom_ZARP0231 = buildPickerRows(window, QRect(20, 108, 740, 360), 504, "imgBtnSelSrchBkFl",
                                       "imgBtnSelSrchBkFlOv", QStringLiteral("検索して選択"));

    connect(btnNaviTop, &QVDButton::clicked, this, [this] { btnNaviTop_Click(); });
    connect(btnFrom_ZARP0231, &QVDButton::clicked, this, [this] { btnFrom_ZARP0231_Click(); });
}

void QVDZARP0230WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Needs the widgets from buildWindow and the request type, which the opener has to set before
    // the window loads.
    applyRequestTexts();
    // The first five links open their folder; the sixth is the folder shown.
    for (int i = 0; i + 1 < kBreadcrumbLinks; ++i) {
        lblBreadcrumb[i]->setClickedEvent(this, [this, i](const QVariant&) { lblBreadcrumb_LinkClicked(i); });
    }
    initPankuzu();
    // Has to come before the first listing, which takes its placeholder picture from this set.
    initFileListImageList();
    m_pa_cSelectFileList.clear();
    showWarnings();
    // Draws the two areas as the opening view without asking the server.
    setVirtualFolderIcon(0);
}

void QVDZARP0230WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Without a folder from the search picker the top level drawn by windowDidLoad stays.
    if (*_pZARP231_FileData.getFileId() == '\0') return;
    // The folder the search handed over is listed at once.
    m_iRootFlg = _iZARP231_RootFlg;
    m_lCurrentPage = 1;
    m_bSearch = true;
    FileData folder;
    folder.copy(&_pZARP231_FileData);
    asyncFileList(folder);
    // The top level switched this button off, but the listed folder lies below it.
    btnNaviTop->setEnabled(true);
}

void QVDZARP0230WindowController::windowWillClose() {
    // Forgets the folder that was handed over, so showing this controller again would not list it
    // a second time.
    _pZARP231_FileData.clear();
    _iZARP231_RootFlg = 0;
    QVDStoragePickerWindowController::windowWillClose();
}

// Returns false for kOk; for any other code the shared MyNumber error rule handles it and its
// answer is passed on.
bool QVDZARP0230WindowController::workerFailed(int code) {
    if (code == kOk) return false;
    return applyMyNumberErrorRule(code);
}

void QVDZARP0230WindowController::updataPagingLayout() { paging->setPages(m_lCurrentPage, m_lLastPage); }

// ---- the virtual folders -----------------------------------------------------------

void QVDZARP0230WindowController::makeFileListFileData(FileData* root) const {
    // Id and name stay empty on purpose. The virtual path spares the detail read, and the empty id
    // is sent as null to list the online storage from its root.
    root->clear();
    root->setFilePath(kTreeOnlineStoragePath);
    root->setFileIdPath(kTreeOnlineStorageIdPath);
}

// Rebuilt before use because the record takes its account id from the current login data.
void QVDZARP0230WindowController::makeVirtualManualbackupfolderData() {
    makeVirtualManualbackupFolder(&m_p_cVirtualManualbackupfolderData);
}

// Draws a virtual level without a worker: level 0 shows the two areas, any other level the
// security area with its single manual-backup folder. The rows get a name and a picture but no
// record, so Register finds no files in them.
void QVDZARP0230WindowController::setVirtualFolderIcon(int level) {
    // Pictures still on their way belong to the rows that are about to be replaced.
    startNewListing();
    m_iRootFlg = level == 0 ? kAreaTop : kAreaSecurity;
    QVDArrayController::Items rows;
    const auto addRow = [&](const char* name, const char* image) {
        auto row = std::make_unique<QVDListViewItem>();
        row->setFileName(QString::fromUtf8(name));
        row->setImageKey(QString::fromUtf8(image));
        row->setThumb(imageNamed(image));
        rows.push_back(std::move(row));
    };
    if (level == 0) {
        addRow(kTreeOnlineStorageName, "icnOnlineStorageLarge");
        addRow(kTreeSecurityAreaName, "icnSecurityAreaLarge");
    } else {
        addRow(kTreeManualBackupName, "icnManualBackupFolder");
    }
    arrayController->setContent(std::move(rows));
    arrayController->clearSelection();
    // From the top level there is nowhere further up.
    btnNaviTop->setEnabled(level != 0);
    initPankuzu();
    m_lCurrentPage = 1;
    m_lLastPage = 1;
    updataPagingLayout();
    // The current folder becomes a record without an id, which is how btnNaviTop_Click notices
    // that a virtual level is shown and goes by the area instead.
    makeFileListFileData(&m_p_cFileListFileData);
    // The breadcrumb is built from this path, so the security level needs its own.
    if (level != 0) m_p_cFileListFileData.setFilePath(kTreeSecurityAreaPath);
    makeVirtualManualbackupfolderData();
}

void QVDZARP0230WindowController::showSecurityTop() {
    // This hides the breadcrumb, so it has to be drawn afterwards.
    setVirtualFolderIcon(1);
    dispPankuzu();
}

void QVDZARP0230WindowController::listOnlineStorageRoot() {
    // Set before the listing starts, because asyncFileList reads the area to choose the server
    // call. The page and m_bSearch are the caller's job.
    m_iRootFlg = kAreaOnlineStorage;
    FileData root;
    makeFileListFileData(&root);
    asyncFileList(root);
}

// Shows rows from the held manual-backup list, which opening the security area has fetched;
// without that list the page is empty.
void QVDZARP0230WindowController::listVirtualManualbackupFolder() {
    m_iRootFlg = kAreaManualBackup;
    makeVirtualManualbackupfolderData();
    asyncFileList(m_p_cVirtualManualbackupfolderData);
}

// ---- navigation ----------------------------------------------------------------------

void QVDZARP0230WindowController::lvFileList_MouseDoubleClick(int row) {
    // A row of -1, for a view that is not in the list, opens nothing.
    QVDListViewItem* item = row >= 0 ? arrayController->itemAt(row) : nullptr;
    if (item == nullptr || m_bFileListIsBusy || m_bFoldersIsBusy) return;
    arrayController->setSelectionIndexes({row});
    const FileData* file = item->getFileData();
    // Files cannot be opened by a double click; a row without a record is a virtual folder and
    // goes on to the name comparison below.
    if (file != nullptr && file->getFileKind() != mynumber::kKindFolder) return;
    m_lCurrentPage = 1;
    m_bSearch = true;
    if (file != nullptr) {
        FileData folder;
        folder.copy(file);
        asyncFileList(folder);
    } else if (item->fileName() == QString::fromUtf8(kTreeOnlineStorageName)) {
        listOnlineStorageRoot();
    } else if (item->fileName() == QString::fromUtf8(kTreeSecurityAreaName)) {
        // The security level is drawn at once and its list is fetched behind it. An empty list
        // counts as not fetched, so it is asked for again on each such visit; m_bSearch then stays
        // set until the fetch ends.
        setVirtualFolderIcon(1);
        if (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0) {
            asyncFolders();
        } else {
            // No worker runs on this path, so nothing else would clear the flag and the paging
            // would stay blocked.
            m_bSearch = false;
            dispPankuzu();
        }
    } else if (item->fileName() == QString::fromUtf8(kTreeManualBackupName)) {
        listVirtualManualbackupFolder();
    } else {
        m_bSearch = false;
    }
    // Comes after the branches because each of them leads below the top level.
    btnNaviTop->setEnabled(true);
}

// Opens a folder known by its id alone, within the area shown now; a caller that changes the area
// sets m_iRootFlg first.
void QVDZARP0230WindowController::gotoFileId(const std::string& fileId) {
    m_lCurrentPage = 1;
    m_bSearch = true;
    asyncFileListWithFileId(fileId);
}

void QVDZARP0230WindowController::asyncFileListWithFileId(const std::string& fileId) {
    if (m_bFileListIsBusy) return;
    // A record with the id only: the listing reads its details first. It
    // keeps the root folder's name and id of the folder shown now.
    FileData folder;
    // The name stays empty, and that is what makes asyncFileList read the details.
    folder.setFileId(fileId.c_str());
    folder.setFilePath(("//" + browser::rootFolderName(m_p_cFileListFileData.getFilePath())).c_str());
    folder.setFileIdPath(("//" + browser::rootFolderName(m_p_cFileListFileData.getFileIdPath())).c_str());
    asyncFileList(folder);
}

void QVDZARP0230WindowController::lblBreadcrumb_LinkClicked(int index) {
    // Index kBreadcrumbLinks - 1 is refused along with those out of range, since the last link
    // stands for the folder shown.
    if (index < 0 || index >= kBreadcrumbLinks - 1) return;
    QVDLink* link = lblBreadcrumb[index];
    if (!link->getLinkEnabled() || link->isHidden() || m_bFileListIsBusy || m_bFoldersIsBusy) return;
    const std::string fileId = link->getFileId();
    if (fileId.empty()) return;
    m_lCurrentPage = 1;
    // The virtual ids are tested first because they have routes of their own; what remains is an
    // id to look up.
    if (fileId == kTreeVirtualOnlineStorageId) {
        m_bSearch = true;
        listOnlineStorageRoot();
    } else if (fileId == kTreeVirtualSecuritySpaceId) {
        // Drawn without a worker, so m_bSearch is not raised here.
        showSecurityTop();
    } else if (fileId == kTreeVirtualManualbackupId) {
        m_bSearch = true;
        listVirtualManualbackupFolder();
    } else {
        gotoFileId(fileId);
    }
}

// Finds the folder above from the most special case to the general one: virtual levels, the
// virtual manual-backup folder, the online storage's roots, the top of the manual-backup area, and
// at last the parent named in the id path.
void QVDZARP0230WindowController::btnNaviTop_Click() {
    if (m_bFileListIsBusy || m_bFoldersIsBusy) return;
    m_lCurrentPage = 1;
    const FileData& folder = m_p_cFileListFileData;
    const std::string fileId = folder.getFileId();
    // No id means a virtual level or the online storage's root, so the area alone decides: online
    // storage and security area go back to the top level.
    if (fileId.empty()) {
        if (m_iRootFlg == kAreaManualBackup) {
            showSecurityTop();
        } else if (m_iRootFlg == kAreaOnlineStorage || m_iRootFlg == kAreaSecurity) {
            setVirtualFolderIcon(0);
        }
        return;
    }
    if (fileId == kTreeVirtualManualbackupId) {
        showSecurityTop();
        return;
    }
    m_bSearch = true;
    // The roots lie under a virtual folder that the server's id path does not name, so this is
    // tested before the parent id is looked up.
    if (isTreeRootFolder(folder)) {
        initPankuzu();
        listOnlineStorageRoot();
        return;
    }
    // Such a folder goes up to the virtual manual-backup folder. asyncFileList recognises that id
    // and takes the held record and list, so no details are read for it.
    if (folder.getParentFileType() == '8' && folder.isInManualbackupfolder()) {
        m_iRootFlg = kAreaManualBackup;
        gotoFileId(kTreeVirtualManualbackupId);
        return;
    }
    std::string parentId;
    // Position 1 from the end is used as the parent's id, the last id being the folder's own.
    if (browser::idFromEnd(folder.getFileIdPath(), 1, &parentId)) {
        gotoFileId(parentId);
        return;
    }
    // An id path without a readable parent (too short, or a virtual one):
    // back to where the area begins rather than to a guessed folder.
    m_bSearch = false;
    // The flag was just lowered and goes up again in the one branch that starts a listing; the
    // others draw their level directly.
    if (m_iRootFlg == kAreaOnlineStorage) {
        m_bSearch = true;
        listOnlineStorageRoot();
    } else if (m_iRootFlg == kAreaManualBackup || m_iRootFlg == kAreaSecurity) {
        showSecurityTop();
    } else {
        setVirtualFolderIcon(0);
    }
}

void QVDZARP0230WindowController::showPage(int64_t page) {
    if (m_bFileListIsBusy || page < 1 || page > m_lLastPage) {
        // The page handler raised this flag before calling. Without the reset a refused page would
        // make it ignore the following requests.
        m_bPaging = false;
        return;
    }
    m_lCurrentPage = page;
    FileData folder;
    // Lists the same folder again with another offset. A record that already has its name needs no
    // second detail read.
    folder.copy(&m_p_cFileListFileData);
    asyncFileList(folder);
}

// ---- listing -------------------------------------------------------------------------

void QVDZARP0230WindowController::asyncFileList(const FileData& folder) {
    // Tests and sets the flag in one step, so a second listing is refused until
    // bwFileList_RunWorkerCompleted clears it.
    if (m_bFileListIsBusy.exchange(true)) return;
    dispProcessingScreen(kTreeLoading, true);
    auto answer = std::make_shared<ListAnswer>();
    answer->folder.copy(&folder);
    const std::string path = folder.getFilePath();
    // A folder without a name is one known by id only, as from gotoFileId. The two virtual roots
    // have no name either but are told apart by their paths.
    bool needsDetail = *folder.getFileName() == '\0' && path != kTreeOnlineStoragePath && path != kTreeSecurityAreaPath;
    // The virtual folder's record is held here, so the id alone is enough and the server is not
    // asked for it.
    if (needsDetail && std::string_view(folder.getFileId()) == kTreeVirtualManualbackupId) {
        answer->folder.copy(&m_p_cVirtualManualbackupfolderData);
        needsDetail = false;
    }
    const bool virtualManualRoot = std::string_view(answer->folder.getFileId()) == kTreeVirtualManualbackupId;
    if (virtualManualRoot) {
        // The manual-backup list is held here: its page is cut locally.
        const int64_t first = (m_lCurrentPage - 1) * kPageSize;
        // A list that was not fetched counts as 0 entries, which gives an empty page and no error.
        const int64_t count = m_p_cManualbackupfolderList != nullptr ? m_p_cManualbackupfolderList->getCount() : 0;
        for (int64_t i = first; i < count && i < first + kPageSize; ++i) {
            answer->list.addFileData(m_p_cManualbackupfolderList->getFileData(i));
        }
        answer->total = count;
    }
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    const bool securityArea = m_iRootFlg == kAreaSecurity || m_iRootFlg == kAreaManualBackup;
    const char syncRootDisable = m_iRequestType == mynumber::kPickRelated ? '1' : '0';
    const int64_t offset = (m_lCurrentPage - 1) * kPageSize;
    auto cancel = cancel_;
    startWorker(
        [this, answer, ids, needsDetail, virtualManualRoot, securityArea, syncRootDisable, offset, cancel] {
            // Keeps the code for the completion and lets a failure that ends the session do so
            // here on the worker, with the session ids taken at the start.
            const auto fail = [&](int code) {
                answer->code = code;
                endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            };
            if (needsDetail) {
                FileData detail;
                const int code = api::getFileOrSecuritybackupFileDetail(&detail, m_p_cConnectSettings, m_p_cClientData,
                                                                        m_p_cLoginData, ids.sessionId.c_str(),
                                                                        answer->folder.getFileId());
                // Leaves folderKnown false, so the current folder stays the one shown before.
                if (code != kOk) return fail(code);
                answer->folder.copy(&detail);
            }
            // Set before the rows are asked for: once its details are known, the folder becomes
            // the current one even if its listing fails.
            answer->folderKnown = true;
            // The manual-backup rows were already cut from the held list; a closed window needs
            // none.
            if (virtualManualRoot || *cancel) return;
            const std::string folderId = answer->folder.getFileId();
            int code = kOk;
            // The security area has its own call with a longer timeout; both calls ask for the
            // page sorted by name, ascending.
            if (securityArea) {
                code = api::getSecuritybackupFileListWithOwner(&answer->list, &answer->total, m_p_cConnectSettings,
                                                               m_p_cClientData, ids.sessionId.c_str(), folderId.c_str(),
                                                               "asc", "name", kPageSize, offset, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, kTreeSecurityListTimeout);
            } else {
                const char syncFlag = answer->folder.getFileType() == 'd' ? '0' : '1';
                // An empty id becomes a null pointer, which asks for the online storage's root.
                code = api::getFileList(&answer->list, &answer->total, m_p_cConnectSettings, m_p_cClientData,
                                        m_p_cLoginData, ids.sessionId.c_str(),
                                        folderId.empty() ? nullptr : folderId.c_str(), "asc", "name", kPageSize, offset,
                                        nullptr, nullptr, nullptr, nullptr, '0', '0', syncRootDisable, syncFlag,
                                        syncFlag, syncFlag);
            }
            if (code == kErrPathMissing) {
                writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPathMissing), nullptr, "errno", errno);
            }
            if (code != kOk) fail(code);
        },
        [this, answer] {
            // Copied before the rows are shown, because the breadcrumb drawn with them reads the
            // current folder.
            if (answer->folderKnown && !isClosed()) {
                // The current folder changes here, on the GUI thread, where
                // the buttons read it.
                m_p_cFileListFileData.copy(&answer->folder);
            }
            if (answer->code == kOk) bwFileList_ProgressChanged(*answer);
            // Called after failures and for a closed window as well, since it is what releases the
            // busy flag.
            bwFileList_RunWorkerCompleted(answer->code);
        });
}

// Turns the answer into rows. Skipped entries are not taken off the total, so a page can show
// fewer rows than kPageSize while the page count stays that of the full list.
void QVDZARP0230WindowController::bwFileList_ProgressChanged(ListAnswer& answer) {
    if (isClosed()) return;
    // The new number must be given before asyncFileListThumb makes its run below, or that run
    // would belong to the old page.
    startNewListing();
    const std::string ownLoginId = m_p_cLoginData != nullptr ? orEmpty(m_p_cLoginData->getLoginId()) : "";
    const QPixmap placeholder = m_pa_htImageListFileList.value(QString::fromUtf8(kTreeDefaultKey));
    QVDArrayController::Items rows;
    for (int64_t i = 0; i < answer.list.getCount() && static_cast<int>(rows.size()) < kPageSize; ++i) {
        const FileData* file = answer.list.getFileData(i);
        if (file == nullptr) continue;
        if (m_iRootFlg == kAreaManualBackup) {
            // Only the user's own manual-backup material.
            const std::string owner = *file->getLoginId() != '\0' ? file->getLoginId() : ownLoginId;
            if (owner != ownLoginId) continue;
        }
        if (m_iRootFlg == kAreaOnlineStorage) {
            if (file->getFileType() == '3') continue;
            // Filled while it has no id yet, so the first folder of this type is kept and later
            // listings do not replace it.
            if (file->getFileType() == 'd' && m_p_cSyncfolderData != nullptr &&
                *m_p_cSyncfolderData->getFileId() == '\0') {
                // The search picker's sync-folder search starts from it.
                m_p_cSyncfolderData->copy(file);
            }
        }
        auto row = std::make_unique<QVDListViewItem>();
        row->setFileData(file);
        // Stays until asyncFileListThumb delivers the row's own picture.
        row->setThumb(placeholder);
        row->setFileName(QString::fromUtf8(file->getFileName()));
        row->setInvalid(mynumber::isInvalidPickerEntry(m_iRequestType, *file));
        rows.push_back(std::move(row));
    }
    // The rows move into the controller; the local vector is not used after this.
    arrayController->setContent(std::move(rows));
    arrayController->clearSelection();
    // The list's own count wins when it is above 0. With 0 there and 45 in answer.total, the pages
    // are counted from 45.
    const int64_t total = answer.list.getResultAllCount() > 0 ? answer.list.getResultAllCount() : answer.total;
    m_lLastPage = lastPageFor(total, kPageSize);
    updataPagingLayout();
    if (*m_p_cFileListFileData.getFileIdPath() != '\0') dispPankuzu();
    // Comes last because it collects the files to fetch from the rows now in the controller.
    asyncFileListThumb();
}

void QVDZARP0230WindowController::bwFileList_RunWorkerCompleted(int code) {
    // Released before the check for a closed window, so the flag does not stay set on either path.
    m_bFileListIsBusy = false;
    if (isClosed()) return;
    m_bSearch = false;
    m_bPaging = false;
    // The rows have changed or the listing failed, so an earlier choice no longer matches what is
    // shown.
    m_pa_cSelectFileList.clear();
    btnRegist->setEnabled(false);
    hideProcessingScreen();
    showWarnings();
    collectionViewFileList->verticalScrollBar()->setValue(0);
    if (code == kOk) return;
    // Handled apart from the general rule: the message is shown, the held manual-backup records
    // are emptied so that the next visit fetches them anew, and the view returns to the top level.
    if (code == kErrSecurityAreaRestricted) {
        QVDCommon::displayError(code);
        setManualBackupRecords(FileData(), FileList());
        setVirtualFolderIcon(0);
        return;
    }
    workerFailed(code);
}

// ---- thumbnails ------------------------------------------------------------------------

// ---- the manual-backup folder ----------------------------------------------------------

void QVDZARP0230WindowController::asyncFolders() {
    // The same one-step guard as in asyncFileList, with a flag of its own; the navigation handlers
    // check both flags.
    if (m_bFoldersIsBusy.exchange(true)) return;
    dispProcessingScreen(kTreeLoading, true);
    fetchManualBackupFolders(cancel_, [this](int code, const FileData& own, const FileList& list) {
        // Cleared even when the window has closed. The cancel flag makes a stopped fetch report
        // kOk with empty records, so the check below keeps those from being taken for an answer.
        m_bFoldersIsBusy = false;
        if (isClosed()) return;
        m_bSearch = false;
        m_bPaging = false;
        hideProcessingScreen();
        showWarnings();
        bwFolders_RunWorkerCompleted(code, own, list);
    });
}

void QVDZARP0230WindowController::bwFolders_RunWorkerCompleted(int code, const FileData& own, const FileList& list) {
    if (code != kOk) {
        if (code == kErrSecurityAreaRestricted) setManualBackupRecords(FileData(), FileList());
        // The double click had already drawn the security level; without its list the view goes
        // back to the top.
        setVirtualFolderIcon(0);
        workerFailed(code);
        return;
    }
    // The records come first, because the breadcrumb's path conversion reads the manual-backup
    // list.
    setManualBackupRecords(own, list);
    dispPankuzu();
}

// ---- breadcrumb ------------------------------------------------------------------------

ClientPath QVDZARP0230WindowController::convertFilePathToClientPath(const FileData& folder, int area,
                                                                    const LoginData* loginData,
                                                                    const FileList* manualbackupfolderList) {
    // Puts the virtual folders in front of a stored path so that the breadcrumb can lead back to
    // them. The text path and the id path have to keep matching levels, since a link takes its
    // text from one and its id from the other.
    const QString path = QString::fromUtf8(folder.getFilePath());
    const QString idPath = QString::fromUtf8(folder.getFileIdPath());
    const QString security = QString::fromUtf8(kTreeSecurityAreaName);
    if (folder.isSecuritySpace() && folder.isInManualbackupfolder()) {
        // The manual-backup folder itself: "//手動バックアップ" becomes "//セキュリティ領域（フォルダ）/手動バックアップ". Its
        // id path is passed on unchanged.
        if (path == QStringLiteral("//%1").arg(QString::fromUtf8(kTreeManualBackupName))) {
            return {QStringLiteral("//%1/%2").arg(security, QString::fromUtf8(kTreeManualBackupName)), idPath};
        }
        // The client's manual-backup path ("//手動バックアップ/<folder>(<login id>)/...")
        // below the security area's virtual root.
        ClientPath client = QVDCommon::convertFilePathToClientPath(&folder, loginData, nullptr, manualbackupfolderList);
        // mid(2) drops the leading "//" before the path goes below the security area's name.
        client.path = QStringLiteral("//%1/").arg(security) + client.path.mid(2);
        // Replaces the first two ids by the virtual ones and keeps the third: "//a/b/c/d" becomes
        // "//virtualSecuritySpacefolder/virtualManualbackupfolder/c/d". A path with fewer than
        // three ids does not match and stays as it is.
        static const QRegularExpression firstIds(QStringLiteral("^//[^/]+/[^/]+/([^/]+)"));
        client.idPath = idPath;
        client.idPath.replace(firstIds, QStringLiteral("//virtualSecuritySpacefolder/virtualManualbackupfolder/\\1"));
        return client;
    }
    // Adds one level in front: "//マイフォルダ/x" becomes "//オンラインストレージ/マイフォルダ/x", and the ids "//a/b"
    // become "//virtualOnlineStoragefolder/a/b". The virtual root itself is left out, or its name
    // would appear twice.
    if (!folder.isSecuritySpace() && area == kAreaOnlineStorage && path != QString::fromUtf8(kTreeOnlineStoragePath)) {
        static const QRegularExpression firstPart(QStringLiteral("^//([^/]+)"));
        QString shown = path;
        shown.replace(firstPart, QStringLiteral("//%1/\\1").arg(QString::fromUtf8(kTreeOnlineStorageName)));
        QString shownIds = idPath;
        shownIds.replace(firstPart, QStringLiteral("//virtualOnlineStoragefolder/\\1"));
        return {shown, shownIds};
    }
    // Virtual roots arrive here and already carry the path to show.
    return {path, idPath};
}

void QVDZARP0230WindowController::initPankuzu() {
    lblBreadcrumbParent->setText(QString());
    lblBreadcrumbParent->setToolTip(QString());
    // The right edge is kept while the left one follows the lead label: with the label at 86 and
    // 18 wide, the strip starts at 104.
    const int right = flpBreadcrumb->x() + flpBreadcrumb->width();
    const int left = lblBreadcrumbParent->x() + lblBreadcrumbParent->width();
    flpBreadcrumb->setGeometry(left, flpBreadcrumb->y(), right - left, flpBreadcrumb->height());
    for (int i = 0; i < kBreadcrumbLinks; ++i) {
        picBreadcrumb[i]->hide();
        lblBreadcrumb[i]->hide();
    }
}

// Draws the breadcrumb of the current folder, so m_p_cFileListFileData and m_iRootFlg must already
// be those of the folder shown.
void QVDZARP0230WindowController::dispPankuzu() {
    // Hides the links of the previous folder; a shorter path would otherwise leave some of them
    // standing.
    initPankuzu();
    const ClientPath paths =
        convertFilePathToClientPath(m_p_cFileListFileData, m_iRootFlg, m_p_cLoginData, m_p_cManualbackupfolderList);
    const browser::Breadcrumb crumb = browser::folderBreadcrumb(paths.path.toStdString(), paths.idPath.toStdString());
    lblBreadcrumbParent->setText(treeText(crumb.leadText));
    lblBreadcrumbParent->setToolTip(treeText(crumb.leadToolTip));
    // Index i means the same level in widths, in the links and in the places computed below.
    std::vector<int> widths;
    for (size_t i = 0; i < crumb.levels.size() && i < lblBreadcrumb.size(); ++i) {
        const browser::BreadcrumbLevel& level = crumb.levels[i];
        QVDLink* link = lblBreadcrumb[i];
        link->setFileId(level.fileId.c_str());
        link->setLinkEnabled(level.linkEnabled);
        link->setText(treeText(level.text));
        link->setToolTip(treeText(level.toolTip));
        // Measured with the link's own font after its text is set, as the width depends on both.
        widths.push_back(browser::breadcrumbLabelWidth(QFontMetrics(link->font()).horizontalAdvance(link->text())));
    }
    constexpr int kPictureWidth = 16;
    constexpr int kPictureToLink = 2;
    const auto places = browser::layoutBreadcrumb(flpBreadcrumb->width(), 0, kPictureWidth, kPictureToLink, widths);
    for (size_t i = 0; i < places.size(); ++i) {
        // The 3 here and the 2 below are the heights from buildWindow; places[i].y moves picture
        // and link down together.
        picBreadcrumb[i]->move(places[i].pictureX, 3 + places[i].y);
        lblBreadcrumb[i]->setGeometry(places[i].labelX, 2 + places[i].y, widths[i], 18);
        picBreadcrumb[i]->show();
        lblBreadcrumb[i]->show();
    }
}

// ---- choosing --------------------------------------------------------------------------

void QVDZARP0230WindowController::btnRegist_Click() {
    const std::vector<const FileData*> selected = selectedFiles();
    // An image request without a chosen file is ignored silently; for related files an empty
    // choice goes on to the check.
    if (m_iRequestType == mynumber::kPickImage && selected.empty()) return;
    // The files that the person already has are passed along, because the limit counts them
    // together with the new ones.
    const int code = mynumber::checkRegistration(m_iRequestType, relationCnt_, selected);
    if (code != kOk) {
        // The window stays open with its selection, so the user can change the choice and try
        // again.
        QVDCommon::displayError(code);
        return;
    }
    // Filled before closing, because the opener reads the choice through getSelectFileList. It is
    // rebuilt from the rows selected now.
    m_pa_cSelectFileList.clear();
    for (const FileData* file : selected) m_pa_cSelectFileList.addFileData(file);
    closeSelf(true, mynumber::kFormEmployeeInput);
}

void QVDZARP0230WindowController::btnFrom_ZARP0231_Click() { closeSelf(true, mynumber::kFormPickerSearch); }

void QVDZARP0230WindowController::btnClose_Click() { closeSelf(true); }

}  // namespace tenmori
