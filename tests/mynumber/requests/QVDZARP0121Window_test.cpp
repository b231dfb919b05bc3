// The new request's confirmation and completion: the request sent with
// every target in list order, the service's period refusals as composed
// texts, and the way back to the request list.
#include <gtest/gtest.h>

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0100WindowController.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0122WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using NewRequestInput = QVDZARP0120WindowController;
using NewRequestConfirm = QVDZARP0121WindowController;

// Runs the new request's confirmation against the fake service with the time held at 31 August
// 2026, 9:00, because the start date shown and sent by default is the current day.
class NewRequestConfirmTest : public test::RequestScreensFixture {
protected:
    void SetUp() override {
        RequestScreensFixture::SetUp();
        clockScope_.reset();
        // Put in force after the base set-up and before a window opens, so the default start date
        // the tests expect does not follow the machine's own date.
        clockScope_ = std::make_unique<ScopedClock>(clock_);
    }
    void TearDown() override {
        // The scope goes before the base tear-down, the reverse of the order in SetUp.
        clockScope_.reset();
        RequestScreensFixture::TearDown();
    }
    // Runs until the send has ended. A timeout is recorded as a failure but does not stop the
    // test, so the checks after it still run.
    static void waitIdle(const NewRequestConfirm& confirm) {
        EXPECT_TRUE(test::spinUntil([&] { return !confirm.isRequestBusy(); }));
    }
    // Entries of the stand-in's employees, in the employee list's order.
    static MyNumberTargetEntries entriesOf(const std::vector<std::string>& ids) {
        MyNumberTargetEntries list;
        for (size_t i = 0; i < ids.size(); ++i) {
            MyNumberTargetEntry e;
            e.controlType = "0";
            e.controlNumber = "C" + std::to_string(10001 + i);
            e.department = i % 2 == 0 ? "総務部" : "営業部";
            e.name = "社員 " + std::to_string(i + 1);
            e.email = "e" + std::to_string(i + 1) + "@example.jp";
            e.employeeId = ids[i];
            // Counts from zero, unlike the name and the address, which count from one.
            e.number = static_cast<int64_t>(i);
            list.push_back(e);
        }
        return list;
    }
    // Opens the confirmation directly, without the input screen. Everything it displays and sends
    // is handed over before showSelf, and the close is watched from the start so that closedWith_
    // and closedParent_ can be checked afterwards.
    std::shared_ptr<NewRequestConfirm> openConfirm(const MyNumberTargetEntries& targets, const std::string& purpose) {
        auto confirm = makeWindow<NewRequestConfirm>();
        watchClose(confirm);
        confirm->setTransitionFormId(mynumber::kFormNewRequest);
        confirm->setTitle("2026年度 個人番号の収集");
        confirm->setPurpose(purpose);
        confirm->setTargetList(targets);
        confirm->setTargetDate("2026/09/01", "2026/09/30");
        confirm->setComment("期限までに入力してください。");
        confirm->showSelf();
        return confirm;
    }
    // Counts what the service has stored, not what was sent. Read before and after a send, it
    // tells an accepted request from a refused one.
    static size_t requestCount() {
        return svc().withState([](fake::ServiceState& s) { return s.myNumber.requests.size(); });
    }

    // Declared before clockScope_, which is built on it: members are destroyed in reverse order,
    // so the clock outlives the scope.
    RecordingClock clock_{QDateTime(QDate(2026, 8, 31), QTime(9, 0))};
    std::unique_ptr<ScopedClock> clockScope_;
};

TEST_F(NewRequestConfirmTest, TheRequestCarriesEveryTargetInOrder) {
    // At 100 rows a page, 250 targets fill two pages and leave 50 on the third, so a send limited
    // to the page in view would be noticed.
    const auto ids = addEmployees(250);
    MyNumberTargetEntries targets = entriesOf(ids);
    auto input = makeWindow<NewRequestInput>();
    watchClose(input);
    input->setTransitionFormId(mynumber::kFormRequestList);
    input->setTargetList(targets);
    input->showSelf();
    // The input screen loads purposes after it is shown; the fields are filled once that has
    // ended.
    EXPECT_TRUE(test::spinUntil([&] { return !input->isPurposeLoading(); }));
    input->txtTitle->setText(QStringLiteral("2026年度 個人番号の収集"));
    input->txtPurpose->setPlainText(QStringLiteral("源泉徴収票の作成のため\n扶養控除の申告のため"));
    input->btnNext_Click();
    auto* confirm = dynamic_cast<NewRequestConfirm*>(input->visibleWindowController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getTransitionFormId(), mynumber::kFormNewRequest);
    // The one-line field takes just the first line of the two-line purpose.
    EXPECT_EQ(confirm->txtPurpose->text(), QStringLiteral("源泉徴収票の作成のため"));
    // The test picks no start date, so this is the pinned clock's day.
    EXPECT_EQ(confirm->lblStartDate->text(), QStringLiteral("2026/08/31"));
    EXPECT_EQ(confirm->targetTable().lastPage(), 3);
    confirm->btnPagingLast_Click();
    EXPECT_EQ(confirm->targetTable().model->count(), 50);
    // Back keeps every input.
    confirm->btnBack_Click();
    EXPECT_TRUE(input->isVisible());
    EXPECT_EQ(input->targetTable().targets().size(), 250u);
    input->btnNext_Click();
    // Looked up again after the second Next instead of reusing the pointer from before Back, which
    // need not be the window now shown.
    confirm = dynamic_cast<NewRequestConfirm*>(input->visibleWindowController());
    ASSERT_NE(confirm, nullptr);

    const size_t before = requestCount();
    confirm->btnFrom_ZARP0122_Click();
    waitIdle(*confirm);
    const auto sent = requestsMatching("/service/qvd/mynumber/request");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "POST");
    const QUrlQuery body(QString::fromStdString(sent.back().body));
    // The key is repeated once per target, and Qt returns the values in the order they have in the
    // body, so the list can be compared index by index.
    const QStringList sentIds = body.allQueryItemValues(QStringLiteral("employee_id[]"));
    // A fatal check, because the loop below indexes sentIds up to the number of employees.
    ASSERT_EQ(sentIds.size(), 250);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(sentIds[static_cast<int>(i)].toStdString(), ids[i]) << i;
    EXPECT_EQ(value(body, "request_start"), "2026/08/31");
    ASSERT_EQ(requestCount(), before + 1);

    auto* completion = dynamic_cast<QVDZARP0122WindowController*>(confirm->visibleWindowController());
    ASSERT_NE(completion, nullptr);
    render(completion->window(), "QVDZARP0122Window");
    // The completion's button: back to the request list through the chain.
    completion->btnFrom_ZARP0100_Click();
    // The button was pressed on the completion, yet the input two windows below is closed too, and
    // the form id that its watcher gets is the request list's.
    EXPECT_TRUE(input->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    EXPECT_TRUE(closedParent_);
    finish(input);

    // The request list shows when it was made, as a date.
    auto list = makeWindow<QVDZARP0100WindowController>();
    list->showSelf();
    EXPECT_TRUE(test::spinUntil([&] { return !list->isMyNumberRequestListBusy(); }));
    // Fatal, since the texts of row 0 are read next.
    ASSERT_GE(list->model().count(), 1);
    EXPECT_EQ(list->model().text(0, 0), QStringLiteral("2026年度 個人番号の収集"));
    const QString created = list->model().text(0, 3);
    // Checks that the text is a real date in this format with nothing after it, such as a time;
    // which day it is stays open.
    EXPECT_TRUE(QDate::fromString(created, QStringLiteral("yyyy/MM/dd")).isValid()) << created.toStdString();
    finish(list);
}

TEST_F(NewRequestConfirmTest, RefusedPeriodsAsComposedTexts) {
    const auto ids = addEmployees(3);
    // The texts belong to this screen: error 139 is about the start and the current day here,
    // while the edit's confirmation words the same number as the end against the start. The two
    // tables cannot be shared.
    const struct {
        int status, error;
        const char* text;
    } cases[] = {
        {409, 139, "開始日は現在日より6ヶ月以内で選択してください。(MEPCP111)"},
        {409, 144, "終了日は開始日より1ヶ月以内で選択してください。(MEPCP111)"},
        {409, 6, "開始日または終了日は本日以降を指定してください。(MEPCP110)"},
        {409, 55, "指定した従業員・個人事業主情報は存在しません。(MEPCP010)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The prompter is shared by the cases, so it is emptied for the count of one below to hold
        // in each.
        prompter.clear();
        auto confirm = openConfirm(entriesOf(ids), "一行目\n二行目");
        // The whole purpose was open when the send went out: it shows again.
        confirm->btnDispPurpose_Click();
        ASSERT_FALSE(confirm->txtDispPurpose->isHidden());
        // Fails one request and is then used up, so each case injects its own before pressing the
        // button.
        svc().injectFault("/service/qvd/mynumber/request", 1, statusFault(c.status, c.error));
        const size_t before = requestCount();
        confirm->btnFrom_ZARP0122_Click();
        // A second press while the request runs does nothing.
        confirm->btnFrom_ZARP0122_Click();
        waitIdle(*confirm);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text.toStdString(), c.text);
        EXPECT_EQ(requestCount(), before);
        // Sent requests add up over the cases, and `&c - cases` is the index of the current one:
        // the third case expects 1 + 2 = 3. A second request from the double press would break the
        // sum. `c` has to stay a reference for the subtraction to work.
        EXPECT_EQ(requestsMatching("/service/qvd/mynumber/request").size(), 1u + (&c - cases));
        EXPECT_FALSE(confirm->isClosed());
        EXPECT_FALSE(confirm->txtDispPurpose->isHidden());
        // The whole purpose takes the place of the target table, and a refusal must not switch the
        // two back.
        EXPECT_TRUE(confirm->targetTable().view->isHidden());
        finish(confirm);
    }
}

// Unlike a refused period, these two results close the confirmation. The form id it closes with
// depends on the result: 5 for the 503 answer, 0 for missing authority.
TEST_F(NewRequestConfirmTest, EndOfSessionAndNoAuthority) {
    const auto ids = addEmployees(1);
    const struct {
        int status, error, code;
        int closesWith;
    } cases[] = {{503, -1, 9006, 5}, {409, 130, 3219, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        prompter.clear();
        test::RecordingAppHook hook;
        auto confirm = openConfirm(entriesOf(ids), "目的");
        svc().injectFault("/service/qvd/mynumber/request", 1, statusFault(c.status, c.error));
        confirm->btnFrom_ZARP0122_Click();
        waitIdle(*confirm);
        // Compares the whole list of codes, so a second prompt would fail as well as a wrong one.
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_TRUE(confirm->isClosed());
        EXPECT_EQ(closedWith_, c.closesWith);
        EXPECT_TRUE(closedParent_);
        finish(confirm);
    }
}

// Thirty targets fit on one page. The test renders the window and compares no values.
TEST_F(NewRequestConfirmTest, RenderedWithAPageOfRows) {
    const auto ids = addEmployees(30);
    auto confirm = openConfirm(entriesOf(ids), "源泉徴収票の作成のため\n扶養控除の申告のため");
    render(confirm->window(), "QVDZARP0121Window");
    finish(confirm);
}

}  // namespace
}  // namespace tenmori
