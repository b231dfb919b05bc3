/*
 * Runs the menu that opens the MyNumber screens and leads from one to the next. A click makes a
 * child in its slot, hands over what it needs and shows it; when the child closes, its closed
 * method turns the form id it asked for into the next screen, by the route tables. Apart from
 * that, showSelf starts a worker that counts the employees, and the completion step sets the two
 * management buttons from the count. The worker hands its result over in a shared answer and an
 * error code, and a busy flag keeps a second check out until completion.
 */
#include "mynumber/QVDZARP0030WindowController.h"

#include <array>

#include "api/ApiMyNumber.h"
#include "core/MyNumberEmployeeList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "ui/ErrorRule.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// What the menu does for a child's open-form id besides the rule.
enum class MenuAction { OpenZARP0040, OpenZARP0050, OpenZARP0090ForRequestList };

// Read by the closed methods below. For example, a ZARP0040 that closes asking for
// kFormEmployeeList makes the menu open ZARP0050.
constexpr ClosedRoute<MenuAction> kFromZARP0040[] = {{mynumber::kFormEmployeeList, MenuAction::OpenZARP0050}};
constexpr ClosedRoute<MenuAction> kFromZARP0050[] = {
    {mynumber::kFormRegistrationMenu, MenuAction::OpenZARP0040},
    {mynumber::kFormRequestList, MenuAction::OpenZARP0090ForRequestList},
};

// The refusals that close the menu on its first check after the browser
// opened it.
constexpr std::array<int, 5> kMenuFirstCheckClosing = {kErrLoginIdOrPassword, kErrLoginIdStopped,
                                                       kErrPlanRefusesAuthMode, kErrWithdrawing, kErrFreeSpaceLow};

constexpr double kMenuButtonWidth = 300;
constexpr double kMenuButtonHeight = 48;

}  // namespace

QVDZARP0030WindowController::QVDZARP0030WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0030WindowController::~QVDZARP0030WindowController() = default;

void QVDZARP0030WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30),
                          QStringLiteral("マイナンバー管理メニュー"));
    // Centred: (460 - 300) / 2 = 80. The buttons stand at 200, 140 and 80 from the bottom, so with
    // a height of 48 there are 12 between them and registration is on top.
    const double x = (kWidth - kMenuButtonWidth) / 2;
    btnFrom_ZARP0040 =
        mynumber::makeImageButton(window, QRectF(x, 200, kMenuButtonWidth, kMenuButtonHeight), "imgBtnEmpRgt", nullptr,
                                  "imgBtnEmpRgtOv", QStringLiteral("従業員登録"));
    btnFrom_ZARP0050 =
        mynumber::makeImageButton(window, QRectF(x, 140, kMenuButtonWidth, kMenuButtonHeight), "imgBtnMyNoEmpMgt",
                                  "imgBtnMyNoEmpMgtIvd", "imgBtnMyNoEmpMgtOv", QStringLiteral("従業員管理"));
    btnFrom_ZARP0090 =
        mynumber::makeImageButton(window, QRectF(x, 80, kMenuButtonWidth, kMenuButtonHeight), "imgBtnMyNoCltSitMgt",
                                  "imgBtnMyNoCltSitMgtIvd", "imgBtnMyNoCltSitMgtOv", QStringLiteral("収集状況管理"));
    btnClose = mynumber::makeImageButton(window, QRectF(kWidth - 12 - 24, kHeight - 12 - 24, 24, 24), "imgBtnClSm",
                                         nullptr, "imgBtnClSmOv");
    btnClose->setToolTip(QStringLiteral("閉じる"));
    QObject::connect(btnFrom_ZARP0040, &QVDButton::clicked, this, [this] { btnFrom_ZARP0040_Click(); });
    QObject::connect(btnFrom_ZARP0050, &QVDButton::clicked, this, [this] { btnFrom_ZARP0050_Click(); });
    QObject::connect(btnFrom_ZARP0090, &QVDButton::clicked, this, [this] { btnFrom_ZARP0090_Click(); });
    QObject::connect(btnClose, &QVDButton::clicked, this, [this] { btnClose_Click(); });
}

void QVDZARP0030WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // No count is known yet, so both stay off until the first check has answered.
    setManagementEnabled(false);
}

// The check is repeated at each showing, so the buttons follow employees added or removed since
// the last one.
void QVDZARP0030WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    asyncMyNumberEmployeeList();
}

// Registration is left out on purpose of use: it has to work while there are no employees at all.
void QVDZARP0030WindowController::setManagementEnabled(bool enabled) {
    btnFrom_ZARP0050->setEnabled(enabled);
    btnFrom_ZARP0090->setEnabled(enabled);
}

// ---- buttons and children --------------------------------------------------------

void QVDZARP0030WindowController::btnFrom_ZARP0040_Click() { openZARP0040Window(); }

void QVDZARP0030WindowController::btnFrom_ZARP0050_Click() { openZARP0050Window(); }

// The id tells the child where it was opened from; by way of ZARP0050 it gets kFormEmployeeList
// instead.
void QVDZARP0030WindowController::btnFrom_ZARP0090_Click() { openZARP0090Window(mynumber::kFormMenu); }

void QVDZARP0030WindowController::btnClose_Click() { closeSelf(true); }

void QVDZARP0030WindowController::openZARP0040Window() {
    // makeChild may give null, and then nothing is shown.
    auto child = makeChild(MyNumberScreen::ZARP0040, m_p_cZARP0040Window, [this] { closedZARP0040Window(); });
    if (child != nullptr) showChild(*child);
}

void QVDZARP0030WindowController::openZARP0050Window() {
    auto child = makeChild(MyNumberScreen::ZARP0050, m_p_cZARP0050Window, [this] { closedZARP0050Window(); });
    if (child == nullptr) return;
    // The shared-settings hand-over does not carry the folder records.
    child->setAutobackupfolderList(m_p_cAutobackupfolderList);
    child->setManualbackupfolderList(m_p_cManualbackupfolderList);
    child->setSyncfolderData(m_p_cSyncfolderData);
    // Comes last, so that the child already has its folder records when it is shown.
    showChild(*child);
}

void QVDZARP0030WindowController::openZARP0090Window(int transitionFormId) {
    auto child = makeChild(MyNumberScreen::ZARP0090, m_p_cZARP0090Window, [this] { closedZARP0090Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(transitionFormId);
    showChild(*child);
}

void QVDZARP0030WindowController::closedZARP0040Window() {
    // Asks only whether there is an action, which is enough while kFromZARP0040 has one row. A
    // second row would need the comparison by value used for ZARP0050.
    if (childClosed<MenuAction>(m_p_cZARP0040Window, mynumber::kFormMenu, kFromZARP0040)) openZARP0050Window();
}

void QVDZARP0030WindowController::closedZARP0050Window() {
    // At most one of the two tests below holds; with no action from the table the menu opens
    // nothing itself.
    const auto action = childClosed<MenuAction>(m_p_cZARP0050Window, mynumber::kFormMenu, kFromZARP0050);
    if (action == MenuAction::OpenZARP0040) openZARP0040Window();
    if (action == MenuAction::OpenZARP0090ForRequestList) openZARP0090Window(mynumber::kFormEmployeeList);
}

void QVDZARP0030WindowController::closedZARP0090Window() { childClosed(m_p_cZARP0090Window, mynumber::kFormMenu); }

// ---- the employee check --------------------------------------------------------

void QVDZARP0030WindowController::asyncMyNumberEmployeeList() {
    // A call during a running check is dropped, not queued; the running one will set the buttons.
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberEmployeeListIsBusy = true;
    m_iGetMyNumberEmployeeListErrorCode = kOk;
    // Taken before the worker starts, so the whole check uses one session even if the login data
    // changes meanwhile. Without login data the ids are empty and the request still goes out.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Shared by both lambdas, so it lives until the completion step has read it.
    auto answer = std::make_shared<Answer>();
    startWorker([this, ids, answer] { bwMyNumberEmployeeList_DoWork(ids, answer.get()); },
                [this, answer] { bwMyNumberEmployeeList_RunWorkerCompleted(*answer); });
}

void QVDZARP0030WindowController::bwMyNumberEmployeeList_DoWork(const SessionIds& ids, Answer* answer) {
    // Only the total is used; the rows fetched go away with this list.
    MyNumberEmployeeList list;
    const int code =
        api::getMyNumberEmployeeList(&list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), nullptr,
                                     nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "1", "1", "1");
    if (code != kOk) {
        // Passes the ids the request was sent with next to the present login data, as the two may
        // differ by now.
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberEmployeeListErrorCode = code;
        return;
    }
    answer->total = list.getTotal();
}

// Changes widgets, so it has to run on the GUI thread. Success and failure both reach the last
// four lines, which end the busy state and take the overlay away.
void QVDZARP0030WindowController::bwMyNumberEmployeeList_RunWorkerCompleted(const Answer& answer) {
    const int code = m_iGetMyNumberEmployeeListErrorCode;
    if (code == kOk) {
        // A total of 0 turns both buttons off, 1 or more turns them on.
        if (!m_bGetMyNumberEmployeeListPending) setManagementEnabled(answer.total > 0);
    } else {
        // The error box, and the closes of the MyNumber error rule (5, 3219).
        const bool closing = applyMyNumberErrorRule(code);
        // Skipped when the rule above already closes the window, so it is not closed a second
        // time.
        if (!closing && m_bMenuStart) {
            for (const int refusal : kMenuFirstCheckClosing) {
                if (code == refusal) closeSelf(true);
            }
        }
        // Still reached after closeSelf, so the window and its buttons must outlive that call.
        setManagementEnabled(false);
    }
    m_bGetMyNumberEmployeeListIsBusy = false;
    m_iGetMyNumberEmployeeListErrorCode = kOk;
    hideProcessingScreen();
    // Cleared whatever the outcome: at later checks the refusals listed above no longer close the
    // menu by themselves.
    m_bMenuStart = false;
}

}  // namespace tenmori
