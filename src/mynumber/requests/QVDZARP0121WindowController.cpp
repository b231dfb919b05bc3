/*
 * Shows the values of a new request for confirmation, sends them and opens the completion screen.
 * The setters only store; windowDidLoad moves the stored values into the summary, so the opener
 * must call them before showing the screen. Sending builds a request object from the same values,
 * runs the service call through startRequest and ends in
 * bwAddMyNumberRequestData_RunWorkerCompleted, which decides whether the completion opens.
 */
#include "mynumber/requests/QVDZARP0121WindowController.h"

#include <memory>
#include <utility>

#include "api/ApiMyNumber.h"
#include "core/MyNumberRequestData.h"
#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0122WindowController.h"
#include "mynumber/requests/RequestPeriod.h"
#include "mynumber/requests/RequestRules.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARP0121WindowController::QVDZARP0121WindowController(QObject* parent) : RequestSummaryScreen(parent) {}

QVDZARP0121WindowController::~QVDZARP0121WindowController() = default;

void QVDZARP0121WindowController::buildWindow(QVDWindow* window) {
    buildSummary(window, {"収集依頼の新規作成（確認）", false, "imgBtnClcReqMyNoXmsn", "imgBtnClcReqMyNoXmsnOv",
                          "収集依頼を送信"});
}

void QVDZARP0121WindowController::setTargetList(const MyNumberTargetEntries& targets) {
    // Kept until the window is built.
    QVDMyNumberWindowController::setTargetList(targets);
    // Before buildWindow there is no table to fill; windowDidLoad then assigns the kept list.
    if (targets_ != nullptr) targets_->targets().assign(targets);
}

void QVDZARP0121WindowController::windowDidLoad() {
    // Summary and targets are set before the base class loads, so it finds them in place.
    setSummary({m_sTitle, m_sPurpose, m_sStartDate, m_sEndDate, m_sComment});
    targets_->targets().assign(m_targetList);
    RequestSummaryScreen::windowDidLoad();
}

void QVDZARP0121WindowController::btnBack_Click() { closeSelf(true, getTransitionFormId()); }

void QVDZARP0121WindowController::btnAction_Click() { asyncAddMyNumberRequestData(createMyNumberRequestData()); }

std::shared_ptr<MyNumberRequestData> QVDZARP0121WindowController::createMyNumberRequestData() const {
    auto request = std::make_shared<MyNumberRequestData>();
    request->setTitle(m_sTitle.c_str());
    request->setPurpose(m_sPurpose.c_str());
    // Takes the whole list and not the page in view: with 250 targets in pages of 100, all 250 ids
    // are sent.
    for (const MyNumberTargetEntry& target : targets_->targets().all())
        request->addEmployeeID(target.employeeId.c_str());
    request->setRequestStart(m_sStartDate.c_str());
    request->setRequestEnd(m_sEndDate.c_str());
    request->setComment(m_sComment.c_str());
    return request;
}

void QVDZARP0121WindowController::asyncAddMyNumberRequestData(std::shared_ptr<const MyNumberRequestData> request) {
    ConnectSettings* connect = m_p_cConnectSettings;
    ClientData* client = m_p_cClientData;
    // The worker shares ownership of the request, so the data lives as long as the call. The work
    // function is static and gets all it needs as arguments, which keeps it off the screen's
    // members.
    startRequest([request = std::move(request), connect, client](
                     const SessionIds& ids) { return bwAddMyNumberRequestData_DoWork(*request, connect, client, ids); },
                 [this] { bwAddMyNumberRequestData_RunWorkerCompleted(); }, QVDZARP0122WindowController::kLook.message);
}

int QVDZARP0121WindowController::bwAddMyNumberRequestData_DoWork(const MyNumberRequestData& request,
                                                                 ConnectSettings* connect, ClientData* client,
                                                                 const SessionIds& ids) {
    return api::addMyNumberRequestData(&request, connect, client, ids.sessionId.c_str());
}

void QVDZARP0121WindowController::bwAddMyNumberRequestData_RunWorkerCompleted() {
    // When this is false the completion does not open, and the stored values stay unchanged for
    // another send.
    if (requestCompleted()) openZARP0122Window();
}

// Turns the service's period codes into the wording of the input check. Two codes share
// kErrPeriodTooLong and differ in their words: kErrStartTooFar names start, now and six months,
// kErrEndTooFar names end, start and one month. Other codes give no text of their own here.
std::optional<std::string> QVDZARP0121WindowController::periodMessage(int code) const {
    using namespace request_period;
    switch (code) {
        case kErrStartTooFar:
            return PeriodCheck{kErrPeriodTooLong, {kStart, kNow, kSixMonths}}.message();
        case kErrEndTooFar:
            return PeriodCheck{kErrPeriodTooLong, {kEnd, kStart, kOneMonth}}.message();
        case kErrSearchDateOrder:
            return PeriodCheck{kErrSearchDateOrder, {kStartOrEnd, kToday}}.message();
        default:
            return std::nullopt;
    }
}

void QVDZARP0121WindowController::openZARP0122Window() {
    auto child = makeChild(MyNumberScreen::ZARP0122, m_p_cZARP0122Window, [this] { closedZARP0122Window(); });
    if (child == nullptr) return;
    // Names this confirmation as the opener, not the input screen; closedZARP0122Window passes the
    // same id.
    child->setTransitionFormId(mynumber::kFormNewRequestConfirm);
    showChild(*child);
}

void QVDZARP0121WindowController::closedZARP0122Window() {
    childClosed(m_p_cZARP0122Window, mynumber::kFormNewRequestConfirm);
}

}  // namespace tenmori
