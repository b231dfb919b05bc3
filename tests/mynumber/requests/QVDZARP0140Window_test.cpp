// The request cancellation and its completion: the unanswered targets
// loaded at every showing, the page kept (or brought back to the last one),
// the cancellation sent at once, the refusals that keep the screen, and the
// way back to the request list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0140WindowController.h"
#include "mynumber/requests/QVDZARP0141WindowController.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using CancelScreen = QVDZARP0140WindowController;
using CancelOpener = QVDZARP0110WindowController;

// A window is made, given its request and the form it came from, and only then shown, since
// showing it starts the load. The tests read the outcome from the window itself, from the
// service's state and from the requests it recorded.
class RequestCancelTest : public test::RequestScreensFixture {
protected:
    // Returns once both workers are idle, so callers find either the loaded targets or the message
    // of a failed load. A fault meant for the load has to be injected before this call, one meant
    // for the cancellation after it.
    std::shared_ptr<CancelScreen> openCancel(const std::string& requestId,
                                             int transition = mynumber::kFormRequestList) {
        auto cancel = makeWindow<CancelScreen>();
        watchClose(cancel);
        cancel->setTransitionFormId(transition);
        cancel->setMyNumberRequestId(requestId);
        cancel->showSelf();
        waitIdle(*cancel);
        return cancel;
    }
    // The load of the targets and the cancellation run on separate workers, and both must be idle
    // in the same check. A timeout is an EXPECT failure, so the test goes on to its later checks.
    static void waitIdle(const CancelScreen& cancel) {
        EXPECT_TRUE(
            test::spinUntil([&] { return !cancel.isMyNumberRequestDetailListBusy() && !cancel.isRequestBusy(); }));
    }
    static void setStatuses(const std::vector<std::string>& employees, const std::string& status) {
        for (const std::string& id : employees) setEmployeeStatus(id, status);
    }
    // The result of findRequest is dereferenced unchecked: the id must belong to a request the
    // service holds.
    static bool cancelled(const std::string& requestId) {
        return svc().withState([&](fake::ServiceState& s) { return s.myNumber.findRequest(requestId)->cancelled; });
    }
};

TEST_F(RequestCancelTest, UnansweredTargetsInPages) {
    const struct {
        int unanswered;
        int64_t lastPage;
        int lastRows;
    } cases[] = {{0, 1, 0}, {100, 1, 100}, {101, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unanswered);
        // Two more than the unanswered count, because two are set to answered below. With 0
        // unanswered the request still has two targets, and the list is empty because of their
        // answers, not for lack of targets.
        auto employees = addEmployees(c.unanswered + 2);
        setStatuses(employees, "0");
        // Two who answered are not listed.
        setEmployeeStatus(employees[0], "1");
        setEmployeeStatus(employees[1], "3");
        const auto ids = addRequests(1, employees);
        // The purpose gets a line break so that the check on txtPurpose can tell the first line
        // from the whole text. employees[2] is the first unanswered target and so lands in row 0;
        // with 0 unanswered there are only two employees, and the guard keeps the index in range.
        svc().withState([&](fake::ServiceState& s) {
            s.myNumber.requests.back().purpose = "給与所得の源泉徴収票作成のため\n扶養控除の申告のため";
            if (c.unanswered > 0) s.myNumber.employees.at(employees[2]).firstName.clear();
            return 0;
        });
        // Taken before the window opens, so that the queries read afterwards are those of this
        // showing alone.
        size_t seen = requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size();
        auto cancel = openCancel(ids[0]);
        const auto sent = queriesSince("/service/qvd/mynumber/request/" + ids[0], &seen);
        ASSERT_EQ(sent.size(), 1u);
        // One query with limit 0 brings in every unanswered target, and the pages are cut from
        // that list in the window: 101 targets come in one answer but fill two pages.
        EXPECT_EQ(value(sent[0], "limit"), "0");
        EXPECT_EQ(value(sent[0], "filters[]"), "0");
        const RequestTargetTable& table = cancel->targetTable();
        EXPECT_EQ(table.lastPage(), c.lastPage);
        EXPECT_EQ(cancel->txtPurpose->text(), QStringLiteral("給与所得の源泉徴収票作成のため"));
        EXPECT_EQ(cancel->lblStartDate->text(), QStringLiteral("2026/12/01"));
        EXPECT_TRUE(cancel->txtDispPurpose->isHidden());
        EXPECT_FALSE(table.view->isHidden());
        if (c.unanswered > 0) {
            // An empty first name: the last name and one blank.
            EXPECT_EQ(table.model->text(0, 2), QStringLiteral("社員 "));
            // Row 1 is employees[3], the fourth employee of this pass, because the first two have
            // answered and are left out.
            EXPECT_EQ(table.model->text(1, 2), QStringLiteral("社員 4"));
        }
        if (c.unanswered == 100) render(cancel->window(), "QVDZARP0140Window");
        // No wait is needed after this click, since the targets of the last page are already in
        // memory. For 101 targets the first page takes 100 and the last one shows the single row
        // left.
        cancel->btnPagingLast_Click();
        EXPECT_EQ(table.model->count(), c.lastRows);
        // Holds for the empty list as well: a request whose targets have all answered still offers
        // its action button.
        EXPECT_EQ(cancel->btnAction->isEnabled(), true);
        finish(cancel);
    }
}

// A request just sent asks each of its targets: the cancellation lists all
// of them as not answered yet, whatever they answered to an earlier
// request; one who answers this one leaves the list.
TEST_F(RequestCancelTest, ARequestJustSentListsEveryTarget) {
    const auto employees = addEmployees(4);
    // Four different earlier answers. A list built from them would lose at least those with "1"
    // and "3", which the test above shows to be left out.
    const std::string earlier[] = {"0", "1", "2", "3"};
    MyNumberTargetEntries targets;
    for (size_t i = 0; i < employees.size(); ++i) {
        setEmployeeStatus(employees[i], earlier[i]);
        MyNumberTargetEntry entry;
        entry.controlType = "0";
        entry.controlNumber = "C" + std::to_string(10001 + i);
        entry.employeeId = employees[i];
        entry.number = static_cast<int64_t>(i);
        targets.push_back(entry);
    }
    auto confirm = makeWindow<QVDZARP0121WindowController>();
    confirm->setTransitionFormId(mynumber::kFormNewRequest);
    confirm->setTitle("2026年度 個人番号の収集");
    confirm->setPurpose("年末調整のため");
    confirm->setTargetList(targets);
    confirm->setTargetDate("2026/12/01", "2026/12/31");
    confirm->setComment("");
    confirm->showSelf();
    confirm->btnFrom_ZARP0122_Click();
    EXPECT_TRUE(test::spinUntil([&] { return !confirm->isRequestBusy(); }));
    // The new request is the last in the service's list. This may be read only after the wait
    // above, as the sending runs on a worker.
    const std::string requestId =
        svc().withState([](fake::ServiceState& s) { return s.myNumber.requests.back().requestId; });
    finish(confirm);

    const auto listed = [](const CancelScreen& cancel) {
        std::vector<std::string> numbers;
        // Goes through the whole target list and not the page on show, so the comparison does not
        // depend on paging.
        for (const MyNumberTargetEntry& entry : cancel.targetTable().targets().all()) {
            numbers.push_back(entry.controlNumber);
        }
        return numbers;
    };
    auto cancel = openCancel(requestId);
    EXPECT_EQ(listed(*cancel), (std::vector<std::string>{"C10001", "C10002", "C10003", "C10004"}));
    // This answer is given after the request was sent, so it counts for this request: the third
    // target, C10003, is gone once the same window is shown again and reloads.
    setEmployeeStatus(employees[2], "1");
    cancel->showSelf();
    waitIdle(*cancel);
    EXPECT_EQ(listed(*cancel), (std::vector<std::string>{"C10001", "C10002", "C10004"}));
    finish(cancel);
}

TEST_F(RequestCancelTest, FewerPagesAfterAReload) {
    auto employees = addEmployees(250);
    setStatuses(employees, "0");
    const auto ids = addRequests(1, employees);
    auto cancel = openCancel(ids[0]);
    cancel->btnPagingLast_Click();
    // 250 unanswered targets fill pages of 100, 100 and 50, so the last page is 3.
    EXPECT_EQ(cancel->targetTable().currentPage(), 3);
    // Meanwhile 200 answered: one page is left, and it is shown.
    setStatuses(std::vector<std::string>(employees.begin(), employees.begin() + 200), "1");
    cancel->showSelf();
    waitIdle(*cancel);
    // 250 less 200 leaves 50 targets on one page. Page 3, which was on show, no longer exists, so
    // the current page falls back to the last one, and the 50 rows prove that it was drawn again.
    EXPECT_EQ(cancel->targetTable().lastPage(), 1);
    EXPECT_EQ(cancel->targetTable().currentPage(), 1);
    EXPECT_EQ(cancel->targetTable().model->count(), 50);
    finish(cancel);
}

TEST_F(RequestCancelTest, CancelledThroughTheDetail) {
    auto employees = addEmployees(3);
    setStatuses(employees, "0");
    const auto ids = addRequests(1, employees);
    auto detail = makeWindow<CancelOpener>();
    // Only the detail is watched here, so closedWith_ and closedParent_ below tell how the detail
    // closed, not the cancellation it opened.
    watchClose(detail);
    detail->setMyNumberRequestId(ids[0]);
    detail->showSelf();
    EXPECT_TRUE(test::spinUntil([&] { return !detail->isMyNumberRequestDetailListBusy(); }));
    detail->btnFrom_ZARP0140_Click();
    auto* cancel = dynamic_cast<CancelScreen*>(detail->visibleWindowController());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getTransitionFormId(), mynumber::kFormRequestDetail);
    waitIdle(*cancel);
    cancel->btnFrom_ZARP0141_Click();
    waitIdle(*cancel);
    // The loads of the detail and of the cancellation go to this same path, so only the last
    // recorded request can be the cancellation.
    const auto sent = requestsMatching("/service/qvd/mynumber/request/" + ids[0]);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "DELETE");
    EXPECT_TRUE(cancelled(ids[0]));
    auto* completion = dynamic_cast<QVDZARP0141WindowController*>(cancel->visibleWindowController());
    ASSERT_NE(completion, nullptr);
    render(completion->window(), "QVDZARP0141Window");
    // The completion's button: the detail passes 54 on to the request list.
    completion->btnFrom_ZARP0100_Click();
    EXPECT_TRUE(detail->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    EXPECT_TRUE(closedParent_);
    finish(detail);
}

TEST_F(RequestCancelTest, RefusalsAndSessionEndOnBothWorkers) {
    auto employees = addEmployees(2);
    setStatuses(employees, "0");
    const struct {
        // Chooses the worker that meets the fault: the load at opening when true, the cancellation
        // sent by the button when false.
        bool onLoad;
        int status, error, code;
        bool closes;
        int closedWith;
    } cases[] = {
        {false, 409, 131, kErrRequestHasNumbers, false, -1},
        {false, 409, 132, kErrRequestCancelled, false, -1},
        {false, 409, 130, kErrNoMyNumberAuthority, true, 0},
        {false, 503, -1, kErrMaintenance, true, QVDWindowController::kOpenFormIdLogin},
        {true, 409, 9, 1135, false, -1},
        {true, 409, 130, kErrNoMyNumberAuthority, true, 0},
        {true, 503, -1, kErrMaintenance, true, QVDWindowController::kOpenFormIdLogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.onLoad) + " " + std::to_string(c.code));
        prompter.clear();
        // -1 stands for no close seen, and rows that keep the screen expect it unchanged. Without
        // the reset they would find the form id left by an earlier row.
        closedWith_ = -1;
        test::RecordingAppHook hook;
        // A new request for each row keeps the fault's path and the cancelled flag apart from
        // those of the rows before.
        const auto ids = addRequests(1, employees);
        const std::string path = "/service/qvd/mynumber/request/" + ids[0];
        if (c.onLoad) svc().injectFault(path, 1, statusFault(c.status, c.error));
        auto cancel = openCancel(ids[0]);
        if (!c.onLoad) {
            // The whole purpose is open when the cancellation goes out.
            cancel->btnDispPurpose_Click();
            // Injected only now, because the load uses the same path and would have used up the
            // one fault.
            svc().injectFault(path, 1, statusFault(c.status, c.error));
            cancel->btnFrom_ZARP0141_Click();
            waitIdle(*cancel);
        }
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_EQ(cancel->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        EXPECT_FALSE(cancelled(ids[0]));
        if (!c.closes) {
            // A refused cancellation leaves the screen as it was: the whole purpose still open and
            // the table hidden behind it. After a refused load the purpose was not opened, so both
            // expectations are the other way round.
            EXPECT_EQ(cancel->txtDispPurpose->isHidden(), c.onLoad);
            EXPECT_EQ(cancel->targetTable().view->isHidden(), !c.onLoad);
            EXPECT_TRUE(cancel->btnAction->isEnabled());
        }
        finish(cancel);
    }
}

}  // namespace
}  // namespace tenmori
