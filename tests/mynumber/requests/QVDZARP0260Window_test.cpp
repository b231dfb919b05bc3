// The re-issue of a target's request password: the target's texts, the
// request sent, the completion, and the answers that lead back to the
// request detail.
#include <gtest/gtest.h>

#include <QLabel>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0260WindowController.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestScreensSupport.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using Detail = QVDZARP0110WindowController;
using Reissue = QVDZARP0260WindowController;

// The detail opens the re-issue as its child window. Most tests hold the detail by shared pointer
// and the child by a plain one, so the child is left alone once an answer may have closed it.
class PasswordReissueTest : public test::RequestScreensFixture {
protected:
    static void waitIdle(const Reissue& reissue) {
        EXPECT_TRUE(test::spinUntil([&] { return !reissue.isResetBusy(); }));
    }
    // The detail loads on its own worker, so returning to it needs this wait and not the one for
    // the re-issue.
    static void waitIdle(const Detail& detail) {
        EXPECT_TRUE(test::spinUntil([&] { return !detail.isMyNumberRequestDetailListBusy(); }));
    }
    static std::vector<fake::RecordedRequest> resets() {
        return requestsMatching("/service/qvd/mynumber/request/reset/.*");
    }
    // Counts the resets the service carried out, which differs from the requests sent: a reset
    // answered by a fault is recorded as sent but leaves this at 0.
    static int resetCount(const std::string& requestId) {
        return svc().withState(
            [&](fake::ServiceState& s) { return s.myNumber.findRequest(requestId)->passwordResets; });
    }
    // The request detail of a request, and the re-issue its first row's
    // reset button opens.
    std::pair<std::shared_ptr<Detail>, Reissue*> openFromDetail(const std::string& requestId,
                                                                const std::string& employeeId) {
        // A target the request was sent to and who has not answered.
        setEmployeeStatus(employeeId, "0");
        auto detail = makeWindow<Detail>();
        watchClose(detail);
        detail->setMyNumberRequestId(requestId);
        detail->showSelf();
        waitIdle(*detail);
        // No window is returned when the first row offers no reset button, so callers must check
        // for null. The employee passed in has to be the request's first target, because row 0 is
        // the one clicked.
        if (!detail->pnlRequestList->clickButton(0, Detail::kButtonReset)) return {detail, nullptr};
        return {detail, dynamic_cast<Reissue*>(detail->visibleWindowController())};
    }
};

TEST_F(PasswordReissueTest, TheTargetsTexts) {
    // Both rows get the same target, department included. With control type "1" the department
    // must be hidden and its label left empty even though the data carries one.
    const struct {
        const char* controlType;
        bool department;
    } cases[] = {{"0", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlType);
        auto reissue = makeWindow<Reissue>();
        RequestTargetDetail target{c.controlType, "C10001", "総務部", "e1@example.jp", "山田 太郎", "ヤマダ タロウ"};
        // The ids and the target are set before showing, and the labels are read after it. The
        // order matters for the visibility checks too, since a Qt widget counts as visible only
        // while its window is shown.
        reissue->setRequestId("R1", "E1");
        reissue->setDetailData(target);
        reissue->showSelf();
        EXPECT_EQ(reissue->lblControlNumber->text(), QStringLiteral("C10001"));
        EXPECT_EQ(reissue->lblName->text(), QStringLiteral("山田 太郎"));
        EXPECT_EQ(reissue->lblNameKana->text(), QStringLiteral("ヤマダ タロウ"));
        EXPECT_EQ(reissue->lblEmail->text(), QStringLiteral("e1@example.jp"));
        EXPECT_EQ(reissue->lblDepartment->isVisible(), c.department);
        EXPECT_EQ(reissue->lblDepartmentTitle->isVisible(), c.department);
        EXPECT_EQ(reissue->lblDepartment->text(), c.department ? QStringLiteral("総務部") : QString());
        // The button stays within the window either way.
        EXPECT_GE(reissue->cvResetLocationArea->y(), 0);
        // In Qt, bottom() is the top plus the height minus 1, counted in the coordinates of the
        // parent.
        EXPECT_LE(reissue->cvResetLocationArea->geometry().bottom(), Reissue::kHeight);
        if (c.department) render(reissue->window(), "QVDZARP0260Window");
        finish(reissue);
    }
}

TEST_F(PasswordReissueTest, ReissueOpensTheCompletion) {
    // Has to exist before the reset is sent, as it records the completion when that opens. The
    // test then ends the completion itself, with the form id its button would give.
    test::RecordingMyNumberScreens children({S::ZARP0261});
    const auto employees = addEmployees(2);
    const auto ids = addRequests(1, employees);
    auto [detail, reissue] = openFromDetail(ids[0], employees[0]);
    ASSERT_NE(reissue, nullptr);
    EXPECT_EQ(reissue->requestId(), ids[0]);
    EXPECT_EQ(reissue->employeeId(), employees[0]);
    EXPECT_EQ(reissue->lblName->text(), QStringLiteral("社員 1"));
    EXPECT_FALSE(detail->isVisible());

    reissue->btnResetPwd_Click();
    waitIdle(*reissue);
    const auto sent = resets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The path names the request and then the employee; the body stays empty because these two ids
    // say all there is to say.
    EXPECT_EQ(sent[0].path, "/service/qvd/mynumber/request/reset/" + ids[0] + "/" + employees[0]);
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_EQ(resetCount(ids[0]), 1);
    EXPECT_EQ(prompter.count(), 0);
    auto completion = children.screen(S::ZARP0261);
    ASSERT_NE(completion, nullptr);
    EXPECT_FALSE(reissue->isVisible());

    // The completion's one button ends at the request detail, which loads
    // again.
    const size_t before = requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size();
    // The form id names the detail, so the windows above it give way and the detail itself stays:
    // shown again, not closed and with no child window.
    completion->finish(true, mynumber::kFormRequestDetail);
    waitIdle(*detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->isClosed());
    EXPECT_EQ(detail->visibleWindowController(), nullptr);
    EXPECT_EQ(requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size(), before + 1);
    finish(detail);
}

TEST_F(PasswordReissueTest, AnswersThatLeadBackOrStay) {
    // Only the two refusals about the state of the request lead back to the detail. For the 404
    // the code is -1, which means that one message is expected but its code is not compared.
    const struct {
        int status, error, code;
        bool backToDetail;
    } cases[] = {
        {409, 132, kErrRequestCancelled, true},
        {409, 143, kErrRequestStatusChanged, true},
        {404, -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        prompter.clear();
        const auto employees = addEmployees(1);
        const auto ids = addRequests(1, employees);
        auto [detail, reissue] = openFromDetail(ids[0], employees[0]);
        ASSERT_NE(reissue, nullptr);
        const size_t before = requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size();
        // Injected after both windows are open. The pattern matches only the reset path, so the
        // reload of the detail is answered normally.
        svc().injectFault("/service/qvd/mynumber/request/reset/.*", 1, statusFault(c.status, c.error));
        reissue->btnResetPwd_Click();
        waitIdle(*reissue);
        ASSERT_EQ(prompter.count(), 1);
        if (c.code > 0) {
            EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        }
        // The fault answers in place of the service, so no reset was carried out.
        EXPECT_EQ(resetCount(ids[0]), 0);
        if (c.backToDetail) {
            // The detail starts its reload on coming back, so the count of its requests is right
            // only after this wait.
            waitIdle(*detail);
            EXPECT_TRUE(detail->isVisible());
            EXPECT_EQ(requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size(), before + 1);
        } else {
            // Any other failure keeps the screen for another try.
            EXPECT_TRUE(reissue->isVisible());
            EXPECT_FALSE(detail->isVisible());
        }
        finish(detail);
        svc().clearFaults();
    }
}

TEST_F(PasswordReissueTest, SessionEndAndAuthorityPassUp) {
    const struct {
        int status, error, code, closedWith;
    } cases[] = {
        {401, 4, kErrTerminalKeyInvalid, QVDWindowController::kOpenFormIdLogin},
        {409, 130, kErrNoMyNumberAuthority, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        prompter.clear();
        // Reset for each row, so that the form id checked below comes from this pass and not from
        // the one before.
        closedWith_ = -1;
        test::RecordingAppHook hook;
        const auto employees = addEmployees(1);
        const auto ids = addRequests(1, employees);
        auto [detail, reissue] = openFromDetail(ids[0], employees[0]);
        ASSERT_NE(reissue, nullptr);
        svc().injectFault("/service/qvd/mynumber/request/reset/.*", 1, statusFault(c.status, c.error));
        reissue->btnResetPwd_Click();
        waitIdle(*reissue);
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        // Neither answer stops at the re-issue: the detail below it closes as well. The detail is
        // the watched window, so closedWith_ is the form id it passed on, the login for the ended
        // session and 0 for the missing authority.
        EXPECT_TRUE(detail->isClosed());
        EXPECT_EQ(closedWith_, c.closedWith);
        EXPECT_TRUE(closedParent_);
        finish(detail);
        svc().clearFaults();
        // Runs the set-up again by hand after the windows are finished and the faults cleared, as
        // the row before may have ended the session.
        SetUp();
    }
}

}  // namespace
}  // namespace tenmori
