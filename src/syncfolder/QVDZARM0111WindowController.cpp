/*
 * Confirms a change of an existing sync folder, using the creation confirmation's window and
 * settings copy but sending an edit request. Execute runs a worker step and a completion step with
 * busy, pending and error members of its own. Before closing, the window records whether the
 * change was made or the user went back, and the opener reads these two flags to choose its next
 * step.
 */
#include "syncfolder/QVDZARM0111WindowController.h"

#include <QLabel>

#include "api/ApiSyncFolder.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/QVDButton.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARM0111WindowController::QVDZARM0111WindowController(QObject* parent) : QVDZARM0101WindowController(parent) {}

QVDZARM0111WindowController::~QVDZARM0111WindowController() = default;

void QVDZARM0111WindowController::windowDidLoad() {
    // Has to run first: it puts the creation images on the execute button, which are replaced
    // below.
    QVDZARM0101WindowController::windowDidLoad();
    lblScreenTitle->setText(QStringLiteral("同期フォルダ　設定変更確認"));
    lblTipMessage->setText(QStringLiteral("以下の内容で同期フォルダの内容を変更します。"));
    btnExecute->setText(QStringLiteral("設定変更"));
    syncfolder::setButtonImages(btnExecute, "imgBtnSetChng", "imgBtnSetChngOv");
    // Narrows the button from the left and keeps its right edge: x 320 with width 150 becomes x
    // 340 with width 130, both ending at 470.
    btnExecute->setGeometry(btnExecute->x() + 20, btnExecute->y(), btnExecute->width() - 20, btnExecute->height());
}

void QVDZARM0111WindowController::windowWillClose() {
    // Marks the edit request; the base class does the same for its own creation flag.
    if (m_bEditSyncFolderIsBusy) m_bEditSyncFolderIsPending = true;
    QVDZARM0101WindowController::windowWillClose();
}

void QVDZARM0111WindowController::btnBack_Click() {
    // Set before closing, so the opener finds it when it handles the close.
    m_bIsBackToPrewindow = true;
    closeSelf(false);
}

void QVDZARM0111WindowController::btnExecute_Click() { asyncEditSyncFolder(); }

void QVDZARM0111WindowController::asyncEditSyncFolder() {
    // Ignores a second click while a change is running, and does nothing without settings.
    if (m_bEditSyncFolderIsBusy || m_p_cSyncFolderSettingData == nullptr) return;
    m_bEditSyncFolderIsBusy = true;
    m_bEditSyncFolderIsPending = false;
    m_iEditSyncFolderErrorCode = kOk;
    dispProcessingScreen("処理中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto setting = std::make_shared<SyncFolderSettingData>();
    setting->copy(m_p_cSyncFolderSettingData.get());
    startChange(
        [this, setting, ids] {
            bwEditSyncFolder_DoWork(*setting, ids);
            return m_iEditSyncFolderErrorCode.load();
        },
        [this] { bwEditSyncFolder_RunWorkerCompleted(); },
        {QStringLiteral("同期フォルダ「%1」の設定を変更しました。").arg(QString::fromUtf8(setting->getFolderName()))});
}

// Writes the code only on a failure; a success leaves the kOk that asyncEditSyncFolder stored.
// Unlike a creation, nothing is read back afterwards.
void QVDZARM0111WindowController::bwEditSyncFolder_DoWork(const SyncFolderSettingData& setting, const SessionIds& ids) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    const int code = api::editSyncFolder(&setting, connectSettings, clientData, ids.sessionId.c_str());
    if (code != kOk) {
        m_iEditSyncFolderErrorCode = endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
    }
}

void QVDZARM0111WindowController::bwEditSyncFolder_RunWorkerCompleted() {
    const int code = m_iEditSyncFolderErrorCode;
    if (code != kOk) {
        if (!applyErrorRule(this, code) && syncfolder::returnsToEntries(code)) {
            // A refusal the user can correct ends like a click on Back.
            m_bIsBackToPrewindow = true;
            closeSelf(false);
        }
    } else if (!m_bEditSyncFolderIsPending) {
        m_bIsEditedSyncFolder = true;
        closeSelf(true);
    }
    // Cleared last, since closing above can set the pending mark while busy is true.
    m_bEditSyncFolderIsBusy = false;
    m_bEditSyncFolderIsPending = false;
    m_iEditSyncFolderErrorCode = kOk;
    hideProcessingScreen();
}

}  // namespace tenmori
