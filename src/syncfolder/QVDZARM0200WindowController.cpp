/*
 * Takes a login id and an e-mail address, has the service check the pair, and collects the
 * confirmed members for the opener. A click on the register button validates the address, a worker
 * then asks the service while an overlay is up, and the completion step adds the member and clears
 * the form for the next one. Busy admits one check at a time, pending marks a window closed
 * meanwhile, and the error code carries the worker's failure back. The existing list has to be set
 * before the first add, since duplicates and the limit are judged against both lists.
 */
#include "syncfolder/QVDZARM0200WindowController.h"

#include <QLabel>

#include "api/ApiSyncFolder.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/Validators.h"

namespace tenmori {

// Carries the account id from the worker to the completion step. Both closures hold it by
// shared_ptr, so it outlives the function that starts the check.
struct QVDZARM0200WindowController::Checked {
    std::string accountId;
};

namespace {

constexpr int kZARM0200Width = 706;
constexpr int kZARM0200Height = 440;
// The main view without and with the information area.
constexpr int kMainTopHidden = 50;
constexpr int kMainHeightHidden = 220;
constexpr int kMainTopShown = 0;
constexpr int kMainHeightShown = 320;

}  // namespace

QVDZARM0200WindowController::QVDZARM0200WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

QVDZARM0200WindowController::~QVDZARM0200WindowController() = default;

void QVDZARM0200WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kZARM0200Width, kZARM0200Height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    syncfolder::makeCaption(window, QRect(20, 10, 660, 30), QStringLiteral("メンバー登録"), 16, true);
    cvMain = new QWidget(window);
    // Made before its siblings, so Qt stacks it beneath them; updateLayout gives it its size.
    ivBackground = new QLabel(cvMain);
    ivBackground->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 200); border-radius: 6px;"));

    cvInformation = new QWidget(cvMain);
    cvInformation->setGeometry(20, 10, 666, 90);
    syncfolder::makeCaption(cvInformation, QRect(10, 4, 640, 22), QStringLiteral("以下のメンバーを追加しました。"));
    syncfolder::makeCaption(cvInformation, QRect(10, 30, 120, 24), QStringLiteral("ログインID"));
    lblLoginId = syncfolder::makeCaption(cvInformation, QRect(140, 30, 500, 24), QString());
    syncfolder::makeCaption(cvInformation, QRect(10, 58, 120, 24), QStringLiteral("メールアドレス"));
    lblEmail = syncfolder::makeCaption(cvInformation, QRect(140, 58, 500, 24), QString());

    auto* entry = new QWidget(cvMain);
    // The entry block has no field in the class; updateLayout finds it by this name, so the two
    // strings must stay the same.
    entry->setObjectName(QStringLiteral("entry"));
    syncfolder::makeCaption(entry, QRect(30, 10, 640, 22),
                            QStringLiteral("追加するメンバーのログインIDとメールアドレスを入力してください。"));
    syncfolder::makeCaption(entry, QRect(30, 46, 120, 26), QStringLiteral("ログインID"));
    txtLoginId = new QVDTextField(entry);
    txtLoginId->setGeometry(160, 46, 380, 26);
    syncfolder::makeCaption(entry, QRect(30, 84, 120, 26), QStringLiteral("メールアドレス"));
    txtEmail = new QVDTextField(entry);
    txtEmail->setGeometry(160, 84, 380, 26);
    btnRegisterMember = syncfolder::makeButton(entry, QRect(250, 136, 200, 32), QStringLiteral("メンバーに追加"));
    btnRegisterMember->setTitleColor(Qt::white);
    // Only x and the size last, as updateLayout moves y to 10 or 110. The block then ends at 210
    // of 220, or at 310 of 320.
    entry->setGeometry(0, 100, kZARM0200Width, 200);

    btnClose = syncfolder::makeCloseButton(window, kZARM0200Width);

    // Typing, pasting and the clear() calls in dispScreen all raise textChanged, so the button
    // follows the fields. With this as context object the connections end when the controller is
    // destroyed.
    connect(txtLoginId, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(txtEmail, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(txtLoginId, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    connect(txtEmail, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    connect(btnRegisterMember, &QPushButton::clicked, this, [this] { btnRegisterMember_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

// Sets the first state: button off, information area hidden. It works on the outlets buildWindow
// fills, so they must exist by now.
void QVDZARM0200WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    syncfolder::setButtonImages(btnRegisterMember, "imgBtnAddRgtToMbr", "imgBtnAddRgtToMbrOv", "imgBtnAddRgtToMbrIvd");
    syncfolder::setButtonImages(btnClose, "imgBtnClSm", "imgBtnClSmOver");
    btnRegisterMember->setEnabled(false);
    updateLayout(true);
}

void QVDZARM0200WindowController::windowWillClose() {
    // The running check is not stopped here. Pending makes its completion drop the result, so the
    // list stays as it was at the close.
    if (m_bCheckSyncFolderMemberIdIsBusy) m_bCheckSyncFolderMemberIdIsPending = true;
    // Closing by the title bar is the Close button: back without parent-close.
    if (m_iOpenFormId == 0) m_bParentClose = false;
    QVDExWindowController::windowWillClose();
}

// Places the main view and its parts for either state and records the state for later. Hidden, the
// view covers y 98 to 318 of the window (48 + 50, 220 tall); shown, 48 to 368. The extra 100
// pixels hold the information area, and the entry block moves down by the same 100.
void QVDZARM0200WindowController::updateLayout(bool hide) {
    m_bCvInformationIsHidden = hide;
    const int top = 48 + (hide ? kMainTopHidden : kMainTopShown);
    const int height = hide ? kMainHeightHidden : kMainHeightShown;
    cvMain->setGeometry(0, top, kZARM0200Width, height);
    ivBackground->setGeometry(10, 0, kZARM0200Width - 20, height);
    cvInformation->setVisible(!hide);
    if (QWidget* entry = cvMain->findChild<QWidget*>(QStringLiteral("entry"))) entry->move(0, hide ? 10 : 110);
}

// Asks only that both fields are filled. The format waits for checkInputValue at the click, so a
// half-typed address already enables the button.
bool QVDZARM0200WindowController::isEnableToRegisterMember(bool) {
    const bool enabled = !isEmpty(txtLoginId->text()) && !isEmpty(txtEmail->text());
    btnRegisterMember->setEnabled(enabled);
    return enabled;
}

void QVDZARM0200WindowController::controlTextDidChange() { isEnableToRegisterMember(false); }

void QVDZARM0200WindowController::controlTextDidEndEditing() { isEnableToRegisterMember(false); }

// Judges the e-mail address alone; the login id goes to the service unchecked. A false return
// keeps btnRegisterMember_Click from starting the worker, and the focus returns to the address for
// correction. Results without a case of their own count as format errors.
bool QVDZARM0200WindowController::checkInputValue() {
    QString message;
    switch (isValidEmail(txtEmail->text())) {
        case kInputValid:
            return true;
        case kInputLength:
            message = syncfolder::messageWith(kErrSyncFolderInputLength, "メールアドレス", "256");
            break;
        case kInputCharacter:
            message = syncfolder::messageWith(kErrSyncFolderInputCharacter, "メールアドレス",
                                              "\"(ダブルクォーテーション)と,(カンマ)");
            break;
        default:
            message = syncfolder::messageWith(kErrSyncFolderEmailFormat, "メールアドレス");
            break;
    }
    QVDCommon::displayErrorMessage(message);
    txtEmail->setFocus();
    return false;
}

void QVDZARM0200WindowController::btnRegisterMember_Click() {
    if (checkInputValue()) asyncCheckSyncFolderMemberId();
}

void QVDZARM0200WindowController::btnClose_Click() { closeSelf(false); }

// Reads the login id and address from the fields, so it has to run before dispScreen clears them.
// True means the account is listed, not that an entry was made: a duplicate leaves the list
// unchanged.
bool QVDZARM0200WindowController::addMemberToList(const std::string& accountId) {
    SyncFolderMember member;
    member.accountId = accountId;
    member.loginId = trimmedSpaces(txtLoginId->text()).toStdString();
    member.email = trimmedSpaces(txtEmail->text()).toStdString();
    member.addState = std::string(kAddStateAdded);  // built, not assigned: g++ 12 misreads the assignment
    // A member already listed is taken as added, even at the limit.
    if (containsAccount(m_p_cExistingMemberList, accountId) || containsAccount(m_p_cCreatedMemberlist, accountId)) {
        return true;
    }
    // The limit counts both lists. With a limit of L, L - 2 existing members and one created leave
    // room for one more; after that the sum is L and a new account is refused.
    if (m_p_cExistingMemberList.size() + m_p_cCreatedMemberlist.size() >= kMaxSyncFolderMembers) return false;
    m_p_cCreatedMemberlist.push_back(std::move(member));
    return true;
}

void QVDZARM0200WindowController::dispScreen() {
    // The labels take the texts before the fields are cleared; the other way round they would come
    // out blank.
    lblLoginId->setText(txtLoginId->text());
    lblEmail->setText(txtEmail->text());
    txtLoginId->clear();
    txtEmail->clear();
    updateLayout(false);
    btnRegisterMember->setEnabled(false);
}

// ---- the worker -----------------------------------------------------------------

void QVDZARM0200WindowController::asyncCheckSyncFolderMemberId() {
    // A second start during a check ends here, as two checks would share one error code and one
    // pending flag.
    if (m_bCheckSyncFolderMemberIdIsBusy) return;
    m_bCheckSyncFolderMemberIdIsBusy = true;
    m_bCheckSyncFolderMemberIdIsPending = false;
    m_iCheckSyncFolderMemberIdErrorCode = kOk;
    dispProcessingScreen("処理中", true);
    // Copied before the worker starts, like the two texts below, so the request uses the session
    // and input of the click and the worker reads no widget.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto checked = std::make_shared<Checked>();
    // Sent as typed; the list keeps them trimmed.
    startWorker([this, login = txtLoginId->text().toStdString(), email = txtEmail->text().toStdString(), ids,
                 checked] { bwCheckSyncFolderMemberId_DoWork(login, email, ids, checked.get()); },
                [this, checked] { bwCheckSyncFolderMemberId_RunWorkerCompleted(*checked); });
}

void QVDZARM0200WindowController::bwCheckSyncFolderMemberId_DoWork(const std::string& loginId, const std::string& email,
                                                                   const SessionIds& ids, Checked* checked) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    const int code = api::checkSyncFolderMemberId(&checked->accountId, loginId.c_str(), email.c_str(), connectSettings,
                                                  clientData, ids.sessionId.c_str());
    if (code != kOk) {
        // What endSessionAfter returns is stored, not the raw code. It is the completion step's
        // only sign of failure.
        m_iCheckSyncFolderMemberIdErrorCode = endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
    }
}

void QVDZARM0200WindowController::bwCheckSyncFolderMemberId_RunWorkerCompleted(const Checked& checked) {
    const int code = m_iCheckSyncFolderMemberIdErrorCode;
    // The overlay goes first: the information area is shown after it.
    hideProcessingScreen();
    // An error is reported even if the window was closed meanwhile; pending holds back only a good
    // result.
    if (code != kOk) {
        applyErrorRule(this, code);
    } else if (!m_bCheckSyncFolderMemberIdIsPending) {
        if (addMemberToList(checked.accountId)) {
            dispScreen();
        } else {
            QVDCommon::displayError(kErrSyncFolderMemberLimit);
        }
    }
    // After an error, a refusal or a dropped result the area stays hidden if no member was added
    // yet. After an earlier success the flag is false and the last member stays on view.
    if (m_bCvInformationIsHidden) cvInformation->hide();
    // Busy falls last, so a start attempted while the result is still being handled is refused.
    m_bCheckSyncFolderMemberIdIsBusy = false;
    m_bCheckSyncFolderMemberIdIsPending = false;
    m_iCheckSyncFolderMemberIdErrorCode = kOk;
}

}  // namespace tenmori
