/*
 * Shows a collection request with its unanswered targets and cancels it on the user's word. Each
 * show starts a load, whose completion fills the table and the summary inherited from the base
 * class. The action button sends just the request id through startRequest, and a successful answer
 * opens the completion screen. Loading and cancelling are separate requests with their own
 * completions, and both use m_sRequestId, which must be set before the first show.
 */
#include "mynumber/requests/QVDZARP0140WindowController.h"

#include <string>

#include "api/ApiMyNumber.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0141WindowController.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// The targets the cancellation lists: those who have not answered.
constexpr const char* kUnansweredFilter = "0";

}  // namespace

QVDZARP0140WindowController::QVDZARP0140WindowController(QObject* parent) : RequestSummaryScreen(parent) {}

QVDZARP0140WindowController::~QVDZARP0140WindowController() = default;

void QVDZARP0140WindowController::buildWindow(QVDWindow* window) {
    buildSummary(window,
                 {"収集依頼の取り消し", false, "imgBtnMyNoClcReqCanc", "imgBtnMyNoClcReqCancOv", "依頼を取り消す"});
}

void QVDZARP0140WindowController::showSelf() {
    RequestSummaryScreen::showSelf();
    // There is no check for an earlier load as in the edit: nothing can be edited here, so loading
    // again loses no input and brings the list up to date.
    asyncMyNumberRequestDetailList();
}

void QVDZARP0140WindowController::btnBack_Click() { closeSelf(true, getTransitionFormId()); }

// ---- loading --------------------------------------------------------------------------

void QVDZARP0140WindowController::asyncMyNumberRequestDetailList() {
    // Only the targets that have not answered yet.
    detailLoad_.start(*this, m_sRequestId, kUnansweredFilter, [this](int code, const MyNumberRequestDetailList& list) {
        bwMyNumberRequestDetailList_RunWorkerCompleted(code, list);
    });
}

void QVDZARP0140WindowController::bwMyNumberRequestDetailList_RunWorkerCompleted(
    int code, const MyNumberRequestDetailList& list) {
    // After a failed load the table and the summary keep what they showed before. The processing
    // screen is taken away and the list shown in either case, and only then is the error dealt
    // with.
    if (code == kOk) dispScreen(list);
    hideProcessingScreen();
    // The list shows and the whole purpose is hidden after every load.
    showTargetList();
    if (code != kOk) applyMyNumberErrorRule(code);
}

// Copies only what the list displays. The employee ids and control types are left out, because the
// cancellation names the request and not its targets.
void QVDZARP0140WindowController::dispScreen(const MyNumberRequestDetailList& list) {
    MyNumberTargetEntries rows;
    const int count = list.getCount();
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const MyNumberRequestDetailData* target = list.getMyNumberRequestDetailData(i);
        MyNumberTargetEntry row;
        row.controlNumber = target->getControlNumber();
        row.department = target->getDepartment();
        row.name = std::string(target->getLastName()) + " " + target->getFirstName();
        row.email = target->getEmail();
        // The number is the zero-based position in the filtered answer, so it does not tell the
        // target's place among all targets of the request.
        row.number = i;
        rows.push_back(std::move(row));
    }
    targets_->targets().assign(std::move(rows));
    // The values are matched by position: title, purpose, start, end, comment. All but the order
    // of the texts would compile just as well if swapped.
    setSummary({list.getTitle(), list.getPurpose(), list.getRequestStart(), list.getRequestEnd(), list.getComment()});
    // The page shown keeps its number; with fewer pages now, the last one.
    targets_->draw();
}

// ---- the cancellation -----------------------------------------------------------------

void QVDZARP0140WindowController::btnAction_Click() { asyncDeleteMyNumberRequestData(); }

void QVDZARP0140WindowController::asyncDeleteMyNumberRequestData() {
    ConnectSettings* connect = m_p_cConnectSettings;
    ClientData* client = m_p_cClientData;
    // The work holds its own copy of the id and does not capture this, so it does not depend on
    // the screen's members while the call runs.
    startRequest(
        [requestId = m_sRequestId, connect, client](const SessionIds& ids) {
            return bwDeleteMyNumberRequestData_DoWork(requestId, connect, client, ids);
        },
        [this] { bwDeleteMyNumberRequestData_RunWorkerCompleted(); }, QVDZARP0141WindowController::kLook.message);
}

int QVDZARP0140WindowController::bwDeleteMyNumberRequestData_DoWork(const std::string& requestId,
                                                                    ConnectSettings* connect, ClientData* client,
                                                                    const SessionIds& ids) {
    // The service's code is returned unchanged; startRequest takes it from here, and the
    // completion asks requestCompleted for the outcome.
    return api::deleteMyNumberRequestData(connect, client, ids.sessionId.c_str(), requestId.c_str());
}

void QVDZARP0140WindowController::bwDeleteMyNumberRequestData_RunWorkerCompleted() {
    // The completion screen opens only after success; otherwise the cancellation stays open.
    if (requestCompleted()) openZARP0141Window();
}

void QVDZARP0140WindowController::openZARP0141Window() {
    auto child = makeChild(MyNumberScreen::ZARP0141, m_p_cZARP0141Window, [this] { closedZARP0141Window(); });
    // If no child can be made, the screen stays as it is, although the cancellation has already
    // been carried out.
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormRequestCancel);
    showChild(*child);
}

void QVDZARP0140WindowController::closedZARP0141Window() {
    childClosed(m_p_cZARP0141Window, mynumber::kFormRequestCancel);
}

}  // namespace tenmori
