/*
 * Shows the details of a sync folder and leads to its change, deletion or withdrawal screens.
 * Showing the window fetches the settings by file id, and dispScreen displays them for the creator
 * or for a member, each with different buttons. A button hides this window and opens a child; when
 * the child closes, its handler takes over the results and routeAfterChild shows this window again
 * or closes it. A change sets the edited flag, which makes the next showSelf fetch again. The new
 * name and the removed folder's record are kept for the opener.
 */
#include "syncfolder/QVDZARM0130WindowController.h"

#include <QLabel>

#include "api/ApiSyncFolder.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "core/TextHelpers.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kZARM0130Width = 640;
constexpr int kZARM0130Height = 560;
const QRect kLoginIdTitle(162, 226, 168, 20);
const QRect kEmailTitle(330, 226, 231, 20);
// Serves as the background of the title row and also as the place of the mail title when the login
// id title is hidden.
const QRect kMemberListFrame(160, 226, 420, 20);

}  // namespace

QVDZARM0130WindowController::QVDZARM0130WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

// The children are handed over for release while the shared pointers still hold them, before the
// members are destroyed.
QVDZARM0130WindowController::~QVDZARM0130WindowController() {
    syncfolder::releaseChildWindow(m_p_cZARM0110Window.get());
    syncfolder::releaseChildWindow(m_p_cZARM0120Window.get());
    syncfolder::releaseChildWindow(m_p_cZARM0140Window.get());
}

// Keeps copies, so the caller's records may go away afterwards; null clears the kept one. The
// copies are const, so a later rename replaces the record instead of changing it.
void QVDZARM0130WindowController::setSelectedRecord(const FileData* record, const FileData* parent) {
    auto copyOf = [](const FileData* source) -> std::shared_ptr<const FileData> {
        if (source == nullptr) return nullptr;
        auto copy = std::make_shared<FileData>();
        copy->copy(source);
        return copy;
    };
    selectedRecord_ = copyOf(record);
    parentRecord_ = copyOf(parent);
}

void QVDZARM0130WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kZARM0130Width, kZARM0130Height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    syncfolder::makeCaption(window, QRect(20, 10, 600, 30), QStringLiteral("同期フォルダ　詳細"), 16, true);
    // Each row holds the address of the label member it fills, so the loop creates the caption and
    // the value label and stores the latter in that member. A new row needs an entry here and a
    // text in dispScreen.
    const struct {
        const char* caption;
        QLabel** value;
        int top;
    } rows[] = {
        {"同期フォルダ名", &lblSyncFolderName, 52},   {"容量の上限設定", &lblLimitCapacity, 80},
        {"作成者ログインID", &lblAuthorLoginId, 108}, {"作成者メールアドレス", &lblAuthorEmail, 136},
        {"作成日時", &lblCreatedDate, 164},
    };
    for (const auto& row : rows) {
        syncfolder::makeCaption(window, QRect(20, row.top, 140, 24), QString::fromUtf8(row.caption));
        *row.value = syncfolder::makeCaption(window, QRect(160, row.top, 460, 24), QString());
    }
    syncfolder::makeCaption(window, QRect(20, 196, 140, 24), QStringLiteral("メンバー"));
    memberListBackground = new QLabel(window);
    memberListBackground->setGeometry(kMemberListFrame);
    // Sent to the back so that it does not cover the two titles, which lie in the same frame.
    memberListBackground->lower();
    lblMemberListTitleLoginId = syncfolder::makeCaption(window, kLoginIdTitle, QStringLiteral("ログインID"), 11);
    lblMemberListTitleEmail = syncfolder::makeCaption(window, kEmailTitle, QStringLiteral("メールアドレス"), 11);
    svMemberList = new SyncFolderMemberListView(window);
    svMemberList->setGeometry(160, 248, 420, 150);
    syncfolder::makeCaption(window, QRect(20, 410, 140, 24), QStringLiteral("メッセージ"));
    txtMessage = new QVDTextView(window);
    txtMessage->setGeometry(160, 410, 420, 80);
    txtMessage->setReadOnly(true);
    txtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    btnCancel = syncfolder::makeButton(window, QRect(110, 510, 100, 32), QStringLiteral("閉じる"));
    btnEditSyncFolder = syncfolder::makeButton(window, QRect(230, 510, 130, 32), QStringLiteral("設定変更"));
    btnDeleteSyncFolder = syncfolder::makeButton(window, QRect(380, 510, 130, 32), QStringLiteral("削除"));
    // Overlaps the two buttons before it: it spans x 230 to 400, they span 230 to 360 and 380 to
    // 510. showViewerControls therefore shows either this one or the other two.
    btnLeaveMemberList = syncfolder::makeButton(window, QRect(230, 510, 170, 32), QStringLiteral("メンバーから離脱"));
    for (QVDButton* onPicture : {btnEditSyncFolder, btnDeleteSyncFolder, btnLeaveMemberList}) {
        onPicture->setTitleColor(Qt::white);
    }
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(btnEditSyncFolder, &QPushButton::clicked, this, [this] { btnEditSyncFolder_Click(); });
    connect(btnDeleteSyncFolder, &QPushButton::clicked, this, [this] { btnDeleteSyncFolder_Click(); });
    connect(btnLeaveMemberList, &QPushButton::clicked, this, [this] { btnLeaveMemberList_Click(); });
}

void QVDZARM0130WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    syncfolder::setButtonImages(btnCancel, "btnCancel", "btnCancelOver");
    syncfolder::setButtonImages(btnEditSyncFolder, "imgBtnSetChngSyncFd", "imgBtnSetChngSyncFdOv");
    syncfolder::setButtonImages(btnDeleteSyncFolder, "imgBtnDelSyncFdSm", "imgBtnDelSyncFdSmOv");
    syncfolder::setButtonImages(btnLeaveMemberList, "imgBtnScdFrMbr", "imgBtnScdFrMbrOv");
    // Hidden until the fetch tells whether the viewer is a member or the creator.
    btnLeaveMemberList->hide();
}

void QVDZARM0130WindowController::windowWillClose() {
    // The completion step then leaves the fetched settings aside instead of displaying them.
    if (m_bGetSyncFolderDetailIsBusy) m_bGetSyncFolderDetailIsPending = true;
    for (QVDWindowController* child : std::initializer_list<QVDWindowController*>{
             m_p_cZARM0110Window.get(), m_p_cZARM0120Window.get(), m_p_cZARM0140Window.get()}) {
        if (child != nullptr && !child->isClosed()) {
            // The closed event is released before the child closes, so that its handler does not
            // run and try to show or close this window while it is closing itself.
            child->releaseClosedEvent();
            child->closeSelf();
        }
    }
    QVDExWindowController::windowWillClose();
}

// Fetches on the first showing and after a change. Otherwise the stored settings are still valid,
// and only the choice of buttons has to be made again after the base class has shown the window.
void QVDZARM0130WindowController::showSelf() {
    QVDExWindowController::showSelf();
    if (m_p_cSyncFolderDetail == nullptr || m_bIsEditedSyncFolder) {
        asyncGetSyncFolderDetail();
    } else {
        showViewerControls(std::string(m_p_cSyncFolderDetail->getSyncConfiguration()) == "0");
    }
}

void QVDZARM0130WindowController::dispScreen() {
    const SyncFolderSettingData* detail = m_p_cSyncFolderDetail.get();
    if (detail == nullptr) return;
    lblSyncFolderName->setText(QString::fromUtf8(detail->getFolderName()));
    lblLimitCapacity->setText(syncfolder::detailCapacityText(detail->getLimitCapacity(), detail->getUsedCapacity()));
    lblAuthorLoginId->setText(QString::fromUtf8(detail->getLoginId()));
    lblAuthorEmail->setText(QString::fromUtf8(detail->getEmail()));
    lblCreatedDate->setText(QString::fromUtf8(detail->getCreateDate()));
    txtMessage->setPlainText(QString::fromUtf8(detail->getMessage()));
    // A sync configuration of "0" marks the viewer as the creator; other values are treated as a
    // member.
    const bool creator = std::string(detail->getSyncConfiguration()) == "0";
    // Members do not see login ids, so the mail title takes the full width of the list for them.
    lblMemberListTitleEmail->setGeometry(creator ? kEmailTitle : kMemberListFrame);
    // One row more than there are members, because the creator comes first. With two members there
    // are three rows: row 0 is filled from the settings themselves, and rows 1 and 2 from members
    // 0 and 1.
    svMemberList->setRows(
        detail->getMemberCount() + 1, [detail, creator](int index, QVDSyncFolderMemberListItemView* row) {
            if (!creator) row->setEmailOnlyMode();
            if (index == 0) {
                row->setAccountId(QString::fromUtf8(detail->getAccountId()), QString::fromUtf8(detail->getLoginId()),
                                  QString::fromUtf8(detail->getEmail()), QString());
                row->setBackgroundColor(syncfolder::kRowTint);
                return;
            }
            const SyncFolderMemberIdData* member = detail->getMember(index - 1);
            row->setAccountId(QString::fromUtf8(member->getAccountId()), QString::fromUtf8(member->getLoginId()),
                              QString::fromUtf8(member->getEmail()), QString());
            // Continues the alternation after the tinted creator row: row 1 is plain, row 2
            // tinted.
            row->setBackgroundColor((index - 1) % 2 == 0 ? syncfolder::kRowPlain : syncfolder::kRowTint);
        });
    // After the display, as the overlay has shown every control again.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    // The weak pointer lets the queued call do nothing if the window is gone by then, and creator
    // is copied so that the call does not depend on the stored settings.
    QMetaObject::invokeMethod(
        this,
        [self, creator] {
            if (auto screen = self.lock())
                static_cast<QVDZARM0130WindowController*>(screen.get())->showViewerControls(creator);
        },
        Qt::QueuedConnection);
}

// Switches between the creator's controls (change, deletion, login id title) and the member's
// withdrawal button. The queued call from dispScreen can arrive after the window has closed, hence
// the first test.
void QVDZARM0130WindowController::showViewerControls(bool creator) {
    if (isClosed()) return;
    btnLeaveMemberList->setVisible(!creator);
    btnEditSyncFolder->setVisible(creator);
    btnDeleteSyncFolder->setVisible(creator);
    lblMemberListTitleLoginId->setVisible(creator);
}

// ---- buttons and children ------------------------------------------------------------------

void QVDZARM0130WindowController::btnCancel_Click() { closeSelf(true); }

void QVDZARM0130WindowController::btnEditSyncFolder_Click() {
    openChild(m_p_cZARM0110Window, syncfolder::kZARM0110, &QVDZARM0130WindowController::closedZARM0110Window);
}

void QVDZARM0130WindowController::btnDeleteSyncFolder_Click() {
    openChild(m_p_cZARM0120Window, syncfolder::kZARM0120, &QVDZARM0130WindowController::closedZARM0120Window);
}

void QVDZARM0130WindowController::btnLeaveMemberList_Click() {
    openChild(m_p_cZARM0140Window, syncfolder::kZARM0140, &QVDZARM0130WindowController::closedZARM0140Window);
}

// Creates the child on the first click, prepares it and shows it in place of this window. If the
// field still holds a child, that one is brought forward instead, so there is at most one of each
// kind. When no screen can be made, this window stays visible.
template <class Child>
void QVDZARM0130WindowController::openChild(std::shared_ptr<Child>& field, int key,
                                            void (QVDZARM0130WindowController::*closed)()) {
    if (field == nullptr) {
        std::shared_ptr<Child> child = makeSyncFolderScreen<Child>(key);
        if (child == nullptr) return;
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        // The shared pointer is built on an empty owner, so it carries this address without owning
        // the window and the child does not keep its opener alive. The callback uses the weak
        // pointer instead and does nothing if the window is gone.
        child->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this), [self, closed](const QVariant&) {
            if (auto screen = self.lock()) (static_cast<QVDZARM0130WindowController*>(screen.get())->*closed)();
        });
        setSettingsToWindowController(child.get());
        child->setLocation(getLocation());
        // Decided at compile time: just the two removal screens need the records, and other child
        // types do not have to offer setSelectedRecord.
        if constexpr (std::is_base_of_v<SyncFolderRemovalWindowController, Child>) {
            child->setSelectedRecord(selectedRecord_.get(), parentRecord_.get());
        }
        // The file id and the transition id have to be set before showSelf: the change screen
        // fetches by the one when shown and labels its cancel button by the other when loaded.
        child->setFileId(m_p_cFileId.c_str());
        child->setTransitionFormId(syncfolder::kTransitionFromDetail);
        // Stored before the child is shown, as the closed handler looks for it in this field.
        field = child;
        syncfolder::adoptChildWindow(*this, *child);
        hideSelf();
        child->showSelf();
    } else {
        hideSelf();
        field->activateSelf();
    }
}

// First step of the closed handlers. Null means that there was no child or that this window is
// itself closed, and the caller must stop there. Otherwise the child's position is taken over, so
// this window reappears where the user left the child.
template <class Child>
std::shared_ptr<Child> QVDZARM0130WindowController::takeClosedChild(std::shared_ptr<Child>& field) {
    std::shared_ptr<Child> child = syncfolder::takeChild(field);
    if (child == nullptr || isClosed()) return nullptr;
    child->releaseClosedEvent();
    m_pointLocation = child->getLocation();
    return child;
}

// A child closed without parent-close brings this window back. With parent-close this window
// closes as well, passing on the form id to open if the child named one.
void QVDZARM0130WindowController::routeAfterChild(const QVDWindowController& child) {
    if (!child.getParentClose()) {
        showSelf();
    } else if (child.getOpenFormId() != 0) {
        closeSelf(true, child.getOpenFormId());
    } else {
        closeSelf(true);
    }
}

void QVDZARM0130WindowController::closedZARM0110Window() {
    const std::shared_ptr<QVDZARM0110WindowController> child = takeClosedChild(m_p_cZARM0110Window);
    if (child == nullptr) return;
    // Set before routing, because showSelf reads it to decide on a new fetch. A child closed
    // without a change clears it.
    m_bIsEditedSyncFolder = child->isEditedSyncFolder();
    // The name is filled only after a change, so an abandoned one leaves the record as it was.
    if (!child->chgFolderName().empty()) {
        chgFolderName_ = child->chgFolderName();
        // A deletion or withdrawal opened after the change reports the
        // folder by its new name and path, where the browser will find it.
        if (selectedRecord_ != nullptr) {
            auto renamed = std::make_shared<FileData>();
            renamed->copy(selectedRecord_.get());
            renamed->setFileName(chgFolderName_.c_str());
            // The new path is derived from the old record's path, with a missing path treated as
            // empty.
            renamed->setFilePath(renamedPath(orEmpty(selectedRecord_->getFilePath()), chgFolderName_).c_str());
            selectedRecord_ = std::move(renamed);
        }
    }
    routeAfterChild(*child);
}

void QVDZARM0130WindowController::closedZARM0120Window() {
    const std::shared_ptr<QVDZARM0120WindowController> child = takeClosedChild(m_p_cZARM0120Window);
    if (child == nullptr) return;
    // Taken over only when the child has a record, so closing it without a deletion does not erase
    // an earlier one.
    if (child->deleteFileData() != nullptr) deleteFileData_ = child->deleteFileData();
    routeAfterChild(*child);
}

// Handles a withdrawal like a deletion and reports through the same field, so the opener reads one
// result for both.
void QVDZARM0130WindowController::closedZARM0140Window() {
    const std::shared_ptr<QVDZARM0140WindowController> child = takeClosedChild(m_p_cZARM0140Window);
    if (child == nullptr) return;
    if (child->deleteFileData() != nullptr) deleteFileData_ = child->deleteFileData();
    routeAfterChild(*child);
}

// ---- the fetch -----------------------------------------------------------------------

void QVDZARM0130WindowController::asyncGetSyncFolderDetail() {
    // Showing the window again during a fetch starts no second one, and fetchCount_ counts only
    // the fetches really started.
    if (m_bGetSyncFolderDetailIsBusy) return;
    m_bGetSyncFolderDetailIsBusy = true;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
    ++fetchCount_;
    dispProcessingScreen("取得中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto setting = std::make_shared<SyncFolderSettingData>();
    // Both callables share the record: the worker step fills it, and it becomes the displayed
    // settings only after a success.
    startWorker([this, id = m_p_cFileId, ids, setting] { bwGetSyncFolderDetail_DoWork(id, ids, setting.get()); },
                [this, setting] { bwGetSyncFolderDetail_RunWorkerCompleted(setting); });
}

// The settings go into the passed record and the code into the shared member, so the displayed
// settings stay untouched by the worker.
void QVDZARM0130WindowController::bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids,
                                                               SyncFolderSettingData* setting) {
    m_iGetSyncFolderDetailErrorCode =
        syncfolder::fetchSyncFolderDetail(setting, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids, fileId);
}

void QVDZARM0130WindowController::bwGetSyncFolderDetail_RunWorkerCompleted(
    const std::shared_ptr<SyncFolderSettingData>& setting) {
    const int code = m_iGetSyncFolderDetailErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // Without settings there is nothing to show, so a failure that the shared rule leaves open
        // closes the window.
        if (!applyErrorRule(this, code)) closeSelf(true);
    } else if (!m_bGetSyncFolderDetailIsPending) {
        m_p_cSyncFolderDetail = setting;
        // Cleared only when the new settings are stored; until then showSelf still sees that a
        // fetch is due.
        m_bIsEditedSyncFolder = false;
        dispScreen();
    }
    // Reset on every outcome, as a busy flag left set would block later fetches.
    m_bGetSyncFolderDetailIsBusy = false;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
}

}  // namespace tenmori
