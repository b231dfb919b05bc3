// The request edit's confirmation and completion: the pages as handed
// over, the exact change sent, the service's period refusals as composed
// texts, and the way back to the request list through the edit.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0130WindowController.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/QVDZARP0132WindowController.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using EditInput = QVDZARP0130WindowController;
using EditConfirmation = QVDZARP0131WindowController;

// Runs the edit's confirmation mostly on its own, with targets and texts handed over by hand. One
// test comes through the edit screen instead and holds the time itself, as that screen checks the
// period.
class EditConfirmTest : public test::RequestScreensFixture {
protected:
    // A timeout counts as a failure without ending the test.
    static void waitIdle(const EditConfirmation& confirm) {
        EXPECT_TRUE(test::spinUntil([&] { return !confirm.isRequestBusy(); }));
    }
    // `count` targets with the statuses in turn ("" included).
    static MyNumberTargetEntries targets(const std::vector<std::string>& employeeIds) {
        const char* statuses[] = {"0", "", "1", "3"};
        MyNumberTargetEntries list;
        for (size_t i = 0; i < employeeIds.size(); ++i) {
            MyNumberTargetEntry e;
            // The four statuses repeat, so the fifth target has "0" again. The first three rows
            // show three different labels, one of them for the empty status.
            e.status = statuses[i % 4];
            e.controlNumber = "C" + std::to_string(10001 + i);
            e.department = "総務部";
            e.name = "山田 " + std::to_string(i + 1);
            e.email = "e" + std::to_string(i + 1) + "@example.jp";
            e.employeeId = employeeIds[i];
            e.number = static_cast<int64_t>(i);
            list.push_back(e);
        }
        return list;
    }
    // Hands over all values before showSelf. For display alone the id need not exist in the
    // service: the page test uses one it never added.
    std::shared_ptr<EditConfirmation> openConfirm(const std::string& requestId, const MyNumberTargetEntries& list,
                                                  const std::string& comment = "期限までに入力してください。") {
        auto confirm = makeWindow<EditConfirmation>();
        watchClose(confirm);
        confirm->setTransitionFormId(mynumber::kFormRequestEdit);
        confirm->setMyNumberRequestId(requestId);
        confirm->setTitle("2026年度 個人番号の収集");
        confirm->setPurpose("扶養控除の申告のため\n源泉徴収票の作成のため");
        confirm->setRequestList(list);
        confirm->setRequestDate("2026/12/01", "2026/12/31");
        confirm->setComment(comment);
        confirm->showSelf();
        return confirm;
    }
};

TEST_F(EditConfirmTest, PagesAsHandedOver) {
    // Both sides of the page limit of 100: a full page must not open an empty second one, and the
    // 101st target stands alone on page two.
    const struct {
        int count;
        int64_t lastPage;
        int lastRows;
    } cases[] = {{100, 1, 100}, {101, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> ids;
        for (int i = 0; i < c.count; ++i) ids.push_back("E" + std::to_string(i));
        auto confirm = openConfirm("R1", targets(ids));
        EXPECT_EQ(confirm->targetTable().lastPage(), c.lastPage);
        // Visits the last page to count its rows, then returns to the first. With 101 targets the
        // last page has a single row, so the labels of rows 1 and 2 can only be read on the first.
        confirm->btnPagingLast_Click();
        EXPECT_EQ(confirm->targetTable().model->count(), c.lastRows);
        confirm->btnPagingFirst_Click();
        const RequestTableModel& m = *confirm->targetTable().model;
        // Statuses from the label table; none shows "-".
        EXPECT_EQ(m.text(0, 0), QStringLiteral("収集依頼済み"));
        EXPECT_EQ(m.text(1, 0), QStringLiteral("-"));
        EXPECT_EQ(m.text(2, 0), QStringLiteral("未確認"));
        EXPECT_EQ(m.text(0, 3), QStringLiteral("山田 1"));
        EXPECT_EQ(confirm->txtPurpose->text(), QStringLiteral("扶養控除の申告のため"));
        // One case is enough for the pictures, which have fixed names.
        if (c.count == 100) {
            render(confirm->window(), "QVDZARP0131Window");
            confirm->btnDispPurpose_Click();
            EXPECT_FALSE(confirm->txtDispPurpose->isHidden());
            EXPECT_TRUE(confirm->targetTable().view->isHidden());
            render(confirm->window(), "QVDZARP0131Window-purpose");
        }
        finish(confirm);
    }
}

TEST_F(EditConfirmTest, TheExactChangeAndTheWayBack) {
    // A start still ahead: the edit's period passes as loaded.
    RecordingClock clock(QDateTime(QDate(2026, 8, 31), QTime(9, 0)));
    ScopedClock clockScope(clock);
    const auto employees = addEmployees(150);
    const auto ids = addRequests(1, employees);
    auto edit = makeWindow<EditInput>();
    watchClose(edit);
    edit->setTransitionFormId(mynumber::kFormRequestList);
    edit->setMyNumberRequestId(ids[0]);
    edit->showSelf();
    EXPECT_TRUE(test::spinUntil([&] { return !edit->isMyNumberRequestDetailListBusy(); }));
    // The & and = are separators in a form body. Sent as they are, they would cut the comment
    // short and add a field.
    edit->txtComment->setPlainText(QStringLiteral("至急 & 期限=12月末"));
    edit->btnNext_Click();
    auto* confirm = dynamic_cast<EditConfirmation*>(edit->visibleWindowController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->targetTable().lastPage(), 2);

    // The edit's own load went to the same address and is counted too, so the send is measured as
    // one more than before.
    const auto before = requestsMatching("/service/qvd/mynumber/request/" + ids[0]).size();
    confirm->btnFrom_ZARP0131_Click();
    waitIdle(*confirm);
    const auto sent = requestsMatching("/service/qvd/mynumber/request/" + ids[0]);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, "PUT");
    // Every target across both pages in order, then the period and the
    // comment encoded.
    std::string expected;
    // Joined with & between the ids and none in front of the first, as in
    // employee_id[]=A&employee_id[]=B. The brackets in the key stay unencoded, while the slashes
    // of the dates become %2F.
    for (const std::string& id : employees) expected += (expected.empty() ? "" : "&") + ("employee_id[]=" + id);
    expected += "&request_start=2026%2F12%2F01&request_end=2026%2F12%2F31&comment=" +
                QUrl::toPercentEncoding(QStringLiteral("至急 & 期限=12月末")).toStdString();
    // Compares the complete text, so the order of the fields counts, and a title or purpose in the
    // body would fail.
    EXPECT_EQ(sent.back().body, expected);
    svc().withState([&](fake::ServiceState& s) {
        // The service has decoded the comment back to what was typed, separators included.
        EXPECT_EQ(s.myNumber.findRequest(ids[0])->comment, "至急 & 期限=12月末");
        return 0;
    });
    auto* completion = dynamic_cast<QVDZARP0132WindowController*>(confirm->visibleWindowController());
    ASSERT_NE(completion, nullptr);
    render(completion->window(), "QVDZARP0132Window");
    // The completion's button closes the chain up to the request list.
    completion->btnFrom_ZARP0100_Click();
    // Pressing the button on the completion also closes the edit, two windows below, with the
    // request list's id.
    EXPECT_TRUE(edit->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    EXPECT_TRUE(closedParent_);
    finish(edit);
}

TEST_F(EditConfirmTest, RefusalsAsTexts) {
    const auto employees = addEmployees(2);
    const auto ids = addRequests(1, employees);
    // A null text leaves the wording unchecked and a code of 0 leaves the code unchecked: the
    // period refusals are told by their text, the others by their code. A closedWith of -1 means
    // that no close was reported.
    const struct {
        int status, error;
        const char* text;
        int code;
        bool closes;
        int closedWith;
    } cases[] = {
        {409, 6, "開始日または終了日は本日以降を指定してください。(MEPCP110)", 0, false, -1},
        {409, 139, "終了日は開始日より6ヶ月以内で選択してください。(MEPCP111)", 0, false, -1},
        {409, 144, "終了日は現在日より1ヶ月以内で選択してください。(MEPCP111)", 0, false, -1},
        {409, 132, nullptr, kErrRequestCancelled, false, -1},
        {409, 130, nullptr, kErrNoMyNumberAuthority, true, 0},
        {503, -1, nullptr, kErrMaintenance, true, QVDWindowController::kOpenFormIdLogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        prompter.clear();
        // Set back for each case, as the close with 0 in the fifth would otherwise still be there
        // when the sixth starts.
        closedWith_ = -1;
        test::RecordingAppHook hook;
        auto confirm = openConfirm(ids[0], targets(employees));
        // The fault is tied to the address with this request's id, the one the change is sent to,
        // and covers one request.
        svc().injectFault("/service/qvd/mynumber/request/" + ids[0], 1, statusFault(c.status, c.error));
        confirm->btnFrom_ZARP0131_Click();
        waitIdle(*confirm);
        // Fatal, because last() is read next; it also rules out a second prompt for the same
        // refusal.
        ASSERT_EQ(prompter.count(), 1);
        if (c.text != nullptr) {
            EXPECT_EQ(prompter.last().text.toStdString(), c.text);
        }
        if (c.code != 0) {
            EXPECT_EQ(prompter.last().code, c.code);
        }
        EXPECT_EQ(confirm->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (!c.closes) {
            // The list shows as before the send.
            EXPECT_FALSE(confirm->targetTable().view->isHidden());
            EXPECT_TRUE(confirm->txtDispPurpose->isHidden());
        }
        finish(confirm);
    }
}

}  // namespace
}  // namespace tenmori
