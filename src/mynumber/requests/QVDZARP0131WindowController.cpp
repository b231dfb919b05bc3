/*
 * Shows the edited request once more and sends the change when the user confirms it. The edit
 * fills summary_ and the target list through the setters before the screen is shown, and
 * windowDidLoad puts the targets into the table. The action button packs both into a request
 * object, startRequest runs the service call with it, and the completion opens the next screen
 * only if the call went through.
 */
#include "mynumber/requests/QVDZARP0131WindowController.h"

#include <memory>
#include <utility>

#include "api/ApiMyNumber.h"
#include "core/MyNumberRequestData.h"
#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0132WindowController.h"
#include "mynumber/requests/RequestPeriod.h"
#include "mynumber/requests/RequestRules.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARP0131WindowController::QVDZARP0131WindowController(QObject* parent) : RequestSummaryScreen(parent) {}

QVDZARP0131WindowController::~QVDZARP0131WindowController() = default;

void QVDZARP0131WindowController::buildWindow(QVDWindow* window) {
    buildSummary(window,
                 {"収集依頼の変更（確認）", true, "imgBtnMyNoClcReqEdt", "imgBtnMyNoClcReqEdtOv", "この内容で変更"});
}

void QVDZARP0131WindowController::windowDidLoad() {
    // The rows go into the table before the base class loads the window, so that it finds them in
    // place.
    targets_->targets().assign(m_targetList);
    RequestSummaryScreen::windowDidLoad();
}

void QVDZARP0131WindowController::btnBack_Click() { closeSelf(true, getTransitionFormId()); }

void QVDZARP0131WindowController::btnAction_Click() { asyncAddMyNumberRequestData(createMyNumberEmployeeData()); }

// Reads the targets from the table and the rest from summary_. The object is shared so that the
// worker can hold it for as long as the call runs.
std::shared_ptr<MyNumberRequestData> QVDZARP0131WindowController::createMyNumberEmployeeData() const {
    auto change = std::make_shared<MyNumberRequestData>();
    for (const MyNumberTargetEntry& target : targets_->targets().all())
        change->addEmployeeID(target.employeeId.c_str());
    change->setRequestStart(summary_.start.c_str());
    change->setRequestEnd(summary_.end.c_str());
    change->setComment(summary_.comment.c_str());
    return change;
}

void QVDZARP0131WindowController::asyncAddMyNumberRequestData(std::shared_ptr<const MyNumberRequestData> change) {
    ConnectSettings* connect = m_p_cConnectSettings;
    ClientData* client = m_p_cClientData;
    // The work captures the change, the id and the two pointers but not this, so the call does not
    // touch the screen's members while it runs. The message passed last is the completion screen's
    // own, which keeps both wordings the same.
    startRequest(
        [change = std::move(change), requestId = m_sRequestId, connect, client](const SessionIds& ids) {
            return bwAddMyNumberRequestData_DoWork(*change, requestId, connect, client, ids);
        },
        [this] { bwAddMyNumberRequestData_RunWorkerCompleted(); }, QVDZARP0132WindowController::kLook.message);
}

int QVDZARP0131WindowController::bwAddMyNumberRequestData_DoWork(const MyNumberRequestData& change,
                                                                 const std::string& requestId, ConnectSettings* connect,
                                                                 ClientData* client, const SessionIds& ids) {
    return api::editMyNumberRequestData(&change, connect, client, ids.sessionId.c_str(), requestId.c_str());
}

void QVDZARP0131WindowController::bwAddMyNumberRequestData_RunWorkerCompleted() {
    // When requestCompleted returns false, the confirmation stays open and no completion is shown.
    if (requestCompleted()) openZARP0132Window();
}

// Turns the service's period codes into messages that name the dates concerned. Two codes share
// one text with different words: kErrStartTooFar sets the end against the start and six months,
// kErrEndTooFar sets it against now and one month. A code not listed gives no value, which tells
// the caller that it is not about the period.
std::optional<std::string> QVDZARP0131WindowController::periodMessage(int code) const {
    using namespace request_period;
    switch (code) {
        case kErrStartTooFar:
            return PeriodCheck{kErrPeriodTooLong, {kEnd, kStart, kSixMonths}}.message();
        case kErrEndTooFar:
            return PeriodCheck{kErrPeriodTooLong, {kEnd, kNow, kOneMonth}}.message();
        case kErrSearchDateOrder:
            return PeriodCheck{kErrSearchDateOrder, {kStartOrEnd, kToday}}.message();
        default:
            return std::nullopt;
    }
}

void QVDZARP0131WindowController::openZARP0132Window() {
    auto child = makeChild(MyNumberScreen::ZARP0132, m_p_cZARP0132Window, [this] { closedZARP0132Window(); });
    if (child == nullptr) return;
    // The completion gets the confirmation's id, the same one closedZARP0132Window passes on when
    // it closes.
    child->setTransitionFormId(mynumber::kFormRequestEditConfirm);
    showChild(*child);
}

void QVDZARP0131WindowController::closedZARP0132Window() {
    childClosed(m_p_cZARP0132Window, mynumber::kFormRequestEditConfirm);
}

}  // namespace tenmori
