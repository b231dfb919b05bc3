/*
 * Runs two confirm-and-execute screens, one that deletes a sync folder and one that leaves it, on
 * a shared base. Showing the screen fetches the folder's settings on a worker; Execute starts the
 * variant's request through startRequest, and its completion ends in requestCompleted. The fetch
 * and the request each have a busy flag that blocks a second start, a pending flag set when the
 * window closes during the call, and an error code that carries the outcome from the worker to the
 * GUI thread. Subclasses supply the texts, the pictures, the API call and the way back.
 */
#include "syncfolder/SyncFolderRemovalWindowController.h"

#include <QLabel>

#include "api/ApiSyncFolder.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kRemovalWidth = 560;
constexpr int kRemovalHeight = 330;

}  // namespace

SyncFolderRemovalWindowController::SyncFolderRemovalWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

SyncFolderRemovalWindowController::~SyncFolderRemovalWindowController() = default;

void SyncFolderRemovalWindowController::setSelectedRecord(const FileData* record, const FileData* parent) {
    // Cleared first, so that a null record leaves nothing from an earlier selection to hand back.
    selectedRecord_.reset();
    if (record == nullptr) return;
    auto copy = std::make_shared<FileData>();
    copy->copy(record);
    if (parent != nullptr) copy->setParentFileData(parent);
    selectedRecord_ = std::move(copy);
}

// The frames leave room for the variants: nothing is placed between y 156 and 270, where the
// withdrawal screen adds its two rows, nor left of Execute at x 290, where each variant puts its
// own button.
void SyncFolderRemovalWindowController::buildForm(QVDWindow* window, const QString& title, const QString& tip,
                                                  const QString& executeTitle) {
    window->setFixedSize(kRemovalWidth, kRemovalHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblScreenTitle = syncfolder::makeCaption(window, QRect(20, 10, 520, 30), title, 16, true);
    QLabel* tipLabel = syncfolder::makeCaption(window, QRect(20, 46, 520, 40), tip);
    tipLabel->setWordWrap(true);
    syncfolder::makeCaption(window, QRect(30, 100, 150, 24), QStringLiteral("同期フォルダ名"));
    lblSyncFolderName = syncfolder::makeCaption(window, QRect(180, 100, 360, 24), QString());
    syncfolder::makeCaption(window, QRect(30, 132, 150, 24), QStringLiteral("容量の上限設定"));
    lblLimitCapacity = syncfolder::makeCaption(window, QRect(180, 132, 360, 24), QString());
    btnExecute = syncfolder::makeButton(window, QRect(290, 270, 160, 32), executeTitle);
    btnExecute->setTitleColor(Qt::white);
    // btnExecute_Click is virtual, so this one connection starts the deletion or the withdrawal,
    // depending on the subclass.
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecute_Click(); });
}

void SyncFolderRemovalWindowController::windowWillClose() {
    // The calls are not stopped here. Pending tells their completion that the window closed
    // meanwhile, so a successful result is not applied to it.
    if (m_bGetSyncFolderDetailIsBusy) m_bGetSyncFolderDetailIsPending = true;
    if (m_bRequestIsBusy) m_bRequestIsPending = true;
    QVDExWindowController::windowWillClose();
}

void SyncFolderRemovalWindowController::showSelf() {
    QVDExWindowController::showSelf();
    asyncGetSyncFolderDetail();
}

void SyncFolderRemovalWindowController::dispScreen() {
    const SyncFolderSettingData* detail = m_p_cSyncFolderDetail.get();
    if (detail == nullptr) return;
    lblSyncFolderName->setText(QString::fromUtf8(detail->getFolderName()));
    lblLimitCapacity->setText(syncfolder::detailCapacityText(detail->getLimitCapacity(), detail->getUsedCapacity()));
}

void SyncFolderRemovalWindowController::backOrCancel() { closeSelf(closesParentOnBack()); }

// ---- the fetch -------------------------------------------------------------------------

void SyncFolderRemovalWindowController::asyncGetSyncFolderDetail() {
    if (m_bGetSyncFolderDetailIsBusy) return;
    m_bGetSyncFolderDetailIsBusy = true;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    // Taken before the worker starts: it gets copies of the session ids and the file id, so a
    // later setFileId does not affect a running fetch.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The worker fills a new object that both lambdas share; m_p_cSyncFolderDetail keeps the last
    // good settings until the completion replaces them.
    auto setting = std::make_shared<SyncFolderSettingData>();
    startWorker([this, id = m_p_cFileId, ids, setting] { bwGetSyncFolderDetail_DoWork(id, ids, setting.get()); },
                [this, setting] { bwGetSyncFolderDetail_RunWorkerCompleted(setting); });
}

void SyncFolderRemovalWindowController::bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids,
                                                                     SyncFolderSettingData* setting) {
    m_iGetSyncFolderDetailErrorCode =
        syncfolder::fetchSyncFolderDetail(setting, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids, fileId);
}

void SyncFolderRemovalWindowController::bwGetSyncFolderDetail_RunWorkerCompleted(
    const std::shared_ptr<SyncFolderSettingData>& setting) {
    const int code = m_iGetSyncFolderDetailErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // If the error rule returns false, the screen closes itself, since it has no settings to
        // show, and leaves the parent open.
        if (!applyErrorRule(this, code)) closeSelf(false);
    } else if (!m_bGetSyncFolderDetailIsPending) {
        m_p_cSyncFolderDetail = setting;
        dispScreen();
    }
    // Busy is released last, so nothing called above can start a second fetch while this result is
    // being handled.
    m_bGetSyncFolderDetailIsBusy = false;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
}

// ---- the request -----------------------------------------------------------------------

void SyncFolderRemovalWindowController::startRequest(
    std::function<int(const std::string& fileId, const char* sessionId)> work, std::function<void()> completed,
    const QString& done) {
    // A second click during a running request is ignored, so the same change is not sent twice.
    if (m_bRequestIsBusy) return;
    m_bRequestIsBusy = true;
    m_bRequestIsPending = false;
    m_iRequestErrorCode = kOk;
    dispProcessingScreen("処理中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The `done` text is completed here with the name then on the label, because the label may be
    // gone by the time the text is needed.
    startChange(
        [this, work = std::move(work), id = m_p_cFileId, ids] {
            const int code = work(id, ids.sessionId.c_str());
            if (code != kOk) {
                // Two codes leave the worker: endSessionAfter's result is kept for
                // requestCompleted, while startChange gets the call's own code. On success the
                // member keeps the kOk set above.
                m_iRequestErrorCode = endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            }
            return code;
        },
        std::move(completed), {done.arg(lblSyncFolderName->text())});
}

void SyncFolderRemovalWindowController::requestCompleted() {
    const int code = m_iRequestErrorCode;
    if (code != kOk) {
        // A failure does not hand back a record; with the flags reset below, Execute can start
        // another request.
        applyErrorRule(this, code);
    } else if (!m_bRequestIsPending) {
        // Set before closeSelf, so the record is in place for whatever runs on closing; it is null
        // if no record was selected.
        deleteFileData_ = selectedRecord_;
        closeSelf(true);
    }
    m_bRequestIsBusy = false;
    m_bRequestIsPending = false;
    m_iRequestErrorCode = kOk;
    // Hidden after the busy flag is cleared, so a click on the uncovered Execute is not turned
    // away.
    hideProcessingScreen();
}

// ---- deletion --------------------------------------------------------------------------

QVDZARM0120WindowController::QVDZARM0120WindowController(QObject* parent) : SyncFolderRemovalWindowController(parent) {}

void QVDZARM0120WindowController::buildWindow(QVDWindow* window) {
    buildForm(window, QStringLiteral("同期フォルダ　削除"),
              QStringLiteral("以下の同期フォルダを削除します。フォルダ内のファイルもすべて削除されます。"),
              QStringLiteral("同期フォルダ削除"));
    btnCancelOrBack = syncfolder::makeButton(window, QRect(150, 270, 110, 32), QStringLiteral("キャンセル"));
    connect(btnCancelOrBack, &QPushButton::clicked, this, [this] { btnCancelOrBack_Click(); });
}

void QVDZARM0120WindowController::windowDidLoad() {
    SyncFolderRemovalWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    // The transition id must be set before the window loads, since title and picture are chosen
    // here; closesParentOnBack reads it again on the click.
    if (getTransitionFormId() == syncfolder::kTransitionFromDetail) {
        btnCancelOrBack->setText(QStringLiteral("戻る"));
        syncfolder::setButtonImages(btnCancelOrBack, "imgButtonBack", "imgButtonBackOver");
    } else {
        syncfolder::setButtonImages(btnCancelOrBack, "btnCancel", "btnCancelOver");
    }
    syncfolder::setButtonImages(btnExecute, "imgBtnDelSyncFd", "imgBtnDelSyncFdOv");
}

void QVDZARM0120WindowController::asyncDeleteSyncFolder() {
    startRequest([this](const std::string& fileId,
                        const char* sessionId) { return bwDeleteSyncFolder_DoWork(fileId, sessionId); },
                 [this] { bwDeleteSyncFolder_RunWorkerCompleted(); },
                 QStringLiteral("同期フォルダ「%1」を削除しました。"));
}

int QVDZARM0120WindowController::bwDeleteSyncFolder_DoWork(const std::string& fileId, const char* sessionId) {
    return api::deleteSyncFolder(fileId.c_str(), m_p_cConnectSettings, m_p_cClientData, sessionId);
}

bool QVDZARM0120WindowController::closesParentOnBack() const {
    // Opened from the detail screen, this gives false and the detail stays open for Back; from
    // elsewhere it gives true and the parent closes too.
    return getTransitionFormId() != syncfolder::kTransitionFromDetail;
}

// ---- withdrawal ------------------------------------------------------------------------

QVDZARM0140WindowController::QVDZARM0140WindowController(QObject* parent) : SyncFolderRemovalWindowController(parent) {}

void QVDZARM0140WindowController::buildWindow(QVDWindow* window) {
    buildForm(
        window, QStringLiteral("同期フォルダ　メンバー離脱"),
        QStringLiteral("以下の同期フォルダのメンバーから離脱します。離脱後は同期フォルダを参照できなくなります。"),
        QStringLiteral("メンバーから離脱"));
    // These rows continue the base's 32-point steps: 100, 132, then 164 and 196.
    syncfolder::makeCaption(window, QRect(30, 164, 150, 24), QStringLiteral("作成者ログインID"));
    lblAuthorLoginId = syncfolder::makeCaption(window, QRect(180, 164, 360, 24), QString());
    syncfolder::makeCaption(window, QRect(30, 196, 150, 24), QStringLiteral("作成者メールアドレス"));
    lblAuthorEmail = syncfolder::makeCaption(window, QRect(180, 196, 360, 24), QString());
    btnBack = syncfolder::makeButton(window, QRect(150, 270, 110, 32), QStringLiteral("戻る"));
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
}

void QVDZARM0140WindowController::windowDidLoad() {
    SyncFolderRemovalWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    syncfolder::setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver");
    syncfolder::setButtonImages(btnExecute, "imgBtnScdFrMbr", "imgBtnScdFrMbrOv");
}

void QVDZARM0140WindowController::dispScreen() {
    SyncFolderRemovalWindowController::dispScreen();
    // The base's early return without settings ends only its own dispScreen, so the null check is
    // needed here too.
    if (const SyncFolderSettingData* detail = syncFolderDetail()) {
        lblAuthorLoginId->setText(QString::fromUtf8(detail->getLoginId()));
        lblAuthorEmail->setText(QString::fromUtf8(detail->getEmail()));
    }
}

// Shares the whole request path with the deletion; the API call and the `done` text are what
// differ.
void QVDZARM0140WindowController::asyncWithdrawalFromSyncFolder() {
    startRequest([this](const std::string& fileId,
                        const char* sessionId) { return bwWithdrawalFromSyncFolder_DoWork(fileId, sessionId); },
                 [this] { bwWithdrawalFromSyncFolder_RunWorkerCompleted(); },
                 QStringLiteral("同期フォルダ「%1」のメンバーから離脱しました。"));
}

int QVDZARM0140WindowController::bwWithdrawalFromSyncFolder_DoWork(const std::string& fileId, const char* sessionId) {
    return api::withdrawalFromSyncFolder(fileId.c_str(), m_p_cConnectSettings, m_p_cClientData, sessionId);
}

}  // namespace tenmori
