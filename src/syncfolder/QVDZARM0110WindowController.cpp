/*
 * Lets the owner change an existing sync folder by reusing the creation form. Showing the window
 * fetches the folder's settings by file id, so setFileId has to come first; the completion step
 * stores them, builds the member list and fills the form. Next checks the entries and opens the
 * change confirmation. When that closes, closedZARM0111Window either shows the form again with its
 * entries or closes this window too, passing on where to go next.
 */
#include "syncfolder/QVDZARM0110WindowController.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>

#include "api/ApiSyncFolder.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "syncfolder/QVDZARM0111WindowController.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARM0110WindowController::QVDZARM0110WindowController(QObject* parent) : QVDZARM0100WindowController(parent) {}

QVDZARM0110WindowController::~QVDZARM0110WindowController() = default;

// The base class goes first, as the lines below replace texts and images and shift controls that
// it has set up.
void QVDZARM0110WindowController::windowDidLoad() {
    QVDZARM0100WindowController::windowDidLoad();
    lblScreenTitle->setText(QStringLiteral("同期フォルダ　設定変更"));
    lblTipMessage->setText(QStringLiteral(
        "※メンバーを追加する場合、設定変更直後に追加したメンバーが同期状態となります。\n"
        "※メンバーを削除する場合、設定変更直後に削除したメンバーが同期フォルダを参照できなくなります。"));
    iconAttention->move(iconAttention->x(), iconAttention->y() - 10);
    svInputView->resize(svInputView->width(), svInputView->height() + 10);
    // Taller by 10 and higher by 10, the input area keeps its bottom edge: a top of 100 and a
    // height of 300 become 90 and 310, both ending at 400.
    svInputView->move(svInputView->x(), svInputView->y() - 10);
    btnRegisterNew->setText(QStringLiteral("追加登録"));
    syncfolder::setButtonImages(btnRegisterNew, "imgBtnAddRgt", "imgBtnAddRgtOv", "imgBtnAddRgtIvd");
    // The label is chosen once, at loading, so the opener has to set the transition id before the
    // window loads.
    if (getTransitionFormId() == syncfolder::kTransitionFromDetail) {
        btnCancel->setText(QStringLiteral("戻る"));
        syncfolder::setButtonImages(btnCancel, "imgButtonBack", "imgButtonBackOver");
    } else {
        syncfolder::setButtonImages(btnCancel, "btnCancel", "btnCancelOver");
    }
}

void QVDZARM0110WindowController::windowWillClose() {
    // Makes the completion step drop the fetched settings instead of filling a closed form.
    if (m_bGetSyncFolderDetailIsBusy) m_bGetSyncFolderDetailIsPending = true;
    QVDZARM0100WindowController::windowWillClose();
}

void QVDZARM0110WindowController::showSelf() {
    QVDZARM0100WindowController::showSelf();
    // A fetch would overwrite what the user has typed, so none is made after a return from the
    // confirmation. Nothing sets the flag back to false.
    if (!m_bIsBackFromZARM0111Window) asyncGetSyncFolderDetail();
}

void QVDZARM0110WindowController::initSelectedMemberList() {
    QVDZARM0100WindowController::initSelectedMemberList();
    // Members are added only to a list that holds exactly one entry after the base call, so a
    // longer list does not get them twice. With three existing members the list grows from one
    // entry to four. Before the fetch is done there is nothing to add.
    if (m_p_cSyncFolderDetail == nullptr || m_p_cSelectedMemberlist.size() != 1) return;
    for (SyncFolderMember& member : existingMembersOf(*m_p_cSyncFolderDetail)) {
        m_p_cSelectedMemberlist.push_back(std::move(member));
    }
}

void QVDZARM0110WindowController::dispScreen() {
    const SyncFolderSettingData* detail = m_p_cSyncFolderDetail.get();
    if (detail == nullptr) return;
    txtSyncFolderName->setText(QString::fromUtf8(detail->getFolderName()));
    // A limit code of "1" means limited. For other codes the capacity field is emptied and the
    // no-limit button is checked.
    const bool limited = std::string(detail->getLimitCapacity()) == "1";
    txtUsedCapacity->setText(limited ? QString::fromUtf8(detail->getUsedCapacity()) : QString());
    // The layout is switched only when it differs from the one shown.
    if (limited != isLimitCapacityShown()) showInputLimitCapacityLayout(limited);
    radioBtnLimit->setChecked(limited);
    radioBtnNoLimit->setChecked(!limited);
    txtMessage->setPlainText(QString::fromUtf8(detail->getMessage()));
    dispMemberList();
    scrollFormToTop();
    btnNext->setEnabled(true);
}

void QVDZARM0110WindowController::btnNext_Click() {
    if (checkInputValue()) openZARM0111Window();
}

// The base class's hooks for opening and closing its confirmation are redirected, so its own code
// paths also reach the change confirmation.
void QVDZARM0110WindowController::openZARM0101Window() { openZARM0111Window(); }

void QVDZARM0110WindowController::openZARM0111Window() {
    std::unique_ptr<SyncFolderSettingData> setting = createSyncFolderSettingData();
    // The base class gathers the entries; the file id added here tells the service which folder to
    // change. The record lives only until this method returns, so the confirmation keeps a copy.
    setting->setFileId(m_p_cFileId.c_str());
    openConfirmation(syncfolder::kZARM0111, *setting);
}

void QVDZARM0110WindowController::closedZARM0101Window() { closedZARM0111Window(); }

// The order of the tests matters. A child closed without parent-close brings the form back, and a
// requested form id is passed on. A completed change then closes this window without parent-close
// so that its opener reappears, and what remains closes the opener as well.
void QVDZARM0110WindowController::closedZARM0111Window() {
    const std::shared_ptr<QVDZARM0101WindowController> child = syncfolder::takeChild(m_p_cZARM0101Window);
    if (child == nullptr || isClosed()) return;
    child->releaseClosedEvent();
    m_pointLocation = child->getLocation();
    const auto* change = dynamic_cast<const QVDZARM0111WindowController*>(child.get());
    m_bIsEditedSyncFolder = change != nullptr && change->isEditedSyncFolder();
    const bool back = change != nullptr && change->isBackToPrewindow();
    if (!child->getParentClose()) {
        m_bIsBackFromZARM0111Window = true;
        showSelf();
    } else if (child->getOpenFormId() != 0) {
        closeSelf(true, child->getOpenFormId());
    } else if (back || m_bIsEditedSyncFolder) {
        // Read from the field and not from the fetched settings, which still hold the old name.
        chgFolderName_ = txtSyncFolderName->text().toStdString();
        closeSelf(false);
    } else {
        closeSelf(true);
    }
}

// ---- the fetch -----------------------------------------------------------------------

void QVDZARM0110WindowController::asyncGetSyncFolderDetail() {
    if (m_bGetSyncFolderDetailIsBusy) return;
    m_bGetSyncFolderDetailIsBusy = true;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto setting = std::make_shared<SyncFolderSettingData>();
    // The id and session ids are captured by value, and both callables share the record, so it
    // outlives the worker step.
    startWorker([this, id = m_p_cFileId, ids, setting] { bwGetSyncFolderDetail_DoWork(id, ids, setting.get()); },
                [this, setting] { bwGetSyncFolderDetail_RunWorkerCompleted(setting); });
}

void QVDZARM0110WindowController::bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids,
                                                               SyncFolderSettingData* setting) {
    m_iGetSyncFolderDetailErrorCode =
        syncfolder::fetchSyncFolderDetail(setting, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids, fileId);
}

void QVDZARM0110WindowController::bwGetSyncFolderDetail_RunWorkerCompleted(
    const std::shared_ptr<SyncFolderSettingData>& setting) {
    const int code = m_iGetSyncFolderDetailErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // A failure that the shared rule does not handle closes the window, as there are no
        // settings to edit.
        if (!applyErrorRule(this, code)) closeSelf(false);
    } else if (!m_bGetSyncFolderDetailIsPending) {
        // Order matters: initSelectedMemberList reads the stored settings, and dispScreen draws
        // the list built by it.
        m_p_cSyncFolderDetail = setting;
        initSelectedMemberList();
        dispScreen();
    }
    // Runs after hideProcessingScreen and on failures too, because removing the overlay shows
    // hidden controls again.
    if (!isLimitCapacityShown()) cvlimitVolumeInputView->hide();
    m_bGetSyncFolderDetailIsBusy = false;
    m_bGetSyncFolderDetailIsPending = false;
    m_iGetSyncFolderDetailErrorCode = kOk;
}

}  // namespace tenmori
