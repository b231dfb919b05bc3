// The collection-request detail: the header, the targets' statuses and row
// buttons, the status filter, paging and the screens it opens.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using Detail = QVDZARP0110WindowController;
using B = RowButton;

// Drives the detail screen of one request in the same way as the list's tests: act, waitIdle(),
// then read the model and the queries taken by loads().
class RequestDetailTest : public test::RequestScreensFixture {
protected:
    // The request id goes in before showSelf(), because the opening load has it in its path.
    std::shared_ptr<Detail> openDetail(const std::string& requestId) {
        auto detail = makeWindow<Detail>();
        watchClose(detail);
        detail->setMyNumberRequestId(requestId);
        detail->showSelf();
        waitIdle(*detail);
        return detail;
    }
    // Waits for the end of a load, whether it succeeded or failed. A timeout is recorded but does
    // not end the test.
    static void waitIdle(const Detail& detail) {
        EXPECT_TRUE(test::spinUntil([&] { return !detail.isMyNumberRequestDetailListBusy(); }));
    }
    // The service path contains the id, so it is built per call. As in the list's tests, a call
    // consumes what it returns, and a bare call drops earlier loads.
    std::vector<QUrlQuery> loads(const std::string& requestId) {
        return queriesSince("/service/qvd/mynumber/request/" + requestId, &seen_);
    }

    // One position for all ids, kept between the calls of loads().
    size_t seen_ = 0;
};

// One target for each status, including the empty one, so that a single load shows all the texts
// and reset states.
TEST_F(RequestDetailTest, HeaderStatusesAndTheResetRule) {
    const auto employees = addEmployees(6);
    const char* statuses[] = {"0", "1", "2", "3", "4", ""};
    // Pairs statuses with employees by index, so the array needs as many entries as there are
    // employees. The rows come in the same order, which lets rows[i] below stand beside
    // statuses[i].
    for (size_t i = 0; i < employees.size(); ++i) setEmployeeStatus(employees[i], statuses[i]);
    const auto ids = addRequests(1, employees);
    svc().withState([](fake::ServiceState& s) {
        s.myNumber.requests[0].purpose = "扶養控除の申告のため\n2行目の説明\n3行目";
        return 0;
    });
    auto detail = openDetail(ids[0]);
    EXPECT_EQ(detail->txtTitle->text(), QStringLiteral("依頼1"));
    // The header field takes the first line of the purpose; the pop-up below has all three.
    EXPECT_EQ(detail->txtPurpose->text(), QStringLiteral("扶養控除の申告のため"));
    EXPECT_EQ(detail->txtRequestPeriod->text(), QStringLiteral("2026/12/01 ~ 2026/12/31"));
    EXPECT_EQ(detail->txtComment->toPlainText(), QStringLiteral("期限までに入力してください。"));
    EXPECT_FALSE(detail->txtDispPurpose->isVisible());
    // The same button opens and closes the pop-up.
    detail->btnDispPurpose_Click();
    EXPECT_TRUE(detail->txtDispPurpose->isVisible());
    EXPECT_EQ(detail->txtDispPurpose->toPlainText(), QStringLiteral("扶養控除の申告のため\n2行目の説明\n3行目"));
    detail->btnDispPurpose_Click();
    EXPECT_FALSE(detail->txtDispPurpose->isVisible());

    const struct {
        const char* text;
        // Reset is possible for the statuses "0", "2" and the empty one, which shows as "-".
        // Status "1" (未確認) can be opened but not reset, and neither can "3" or "4" be.
        B reset;
    } rows[] = {{"収集依頼済み", B::Enabled}, {"未確認", B::Disabled}, {"差し戻し", B::Enabled},
                {"承認済み", B::Disabled},    {"拒否", B::Disabled},   {"-", B::Enabled}};
    const RequestTableModel& m = detail->model();
    ASSERT_EQ(m.count(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(m.text(row, 0), QString::fromUtf8(rows[row].text)) << row;
        EXPECT_EQ(m.buttonState(row, Detail::kButtonOpen), B::Enabled) << row;
        EXPECT_EQ(m.buttonState(row, Detail::kButtonReset), rows[row].reset) << row;
    }
    EXPECT_EQ(m.text(0, 3), QStringLiteral("社員 1"));
    EXPECT_EQ(detail->rowDetail(0).fullNameKana, "シャイン イチ");
    // Approved targets: no cancellation, the edit stays.
    EXPECT_TRUE(detail->btnFrom_ZARP0130->isVisible());
    EXPECT_FALSE(detail->btnFrom_ZARP0140->isVisible());

    // A cancelled request: every row button disabled, edit and cancel hidden.
    svc().withState([](fake::ServiceState& s) {
        s.myNumber.requests[0].cancelled = true;
        return 0;
    });
    // Loads the request again; m still refers to the model that is refilled.
    detail->showSelf();
    waitIdle(*detail);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(m.buttonState(row, Detail::kButtonOpen), B::Disabled) << row;
        EXPECT_EQ(m.buttonState(row, Detail::kButtonReset), B::Disabled) << row;
        // clickButton() reports whether the click was taken, so false means that a disabled button
        // opened nothing.
        EXPECT_FALSE(detail->pnlRequestList->clickButton(row, Detail::kButtonOpen));
    }
    EXPECT_FALSE(detail->btnFrom_ZARP0130->isVisible());
    EXPECT_FALSE(detail->btnFrom_ZARP0140->isVisible());
    finish(detail);
}

// The same request seen through two page counts: 250 targets make three pages, while the filter
// leaves 125 and so two.
TEST_F(RequestDetailTest, FilterPagingAndChildren) {
    test::RecordingMyNumberScreens children({S::ZARP0060, S::ZARP0130, S::ZARP0140, S::ZARP0260});
    const auto employees = addEmployees(250);
    // Every second employee from index 0 to 248, which is 125 of them.
    for (size_t i = 0; i < employees.size(); i += 2) setEmployeeStatus(employees[i], "2");
    const auto ids = addRequests(1, employees);
    auto detail = openDetail(ids[0]);
    auto sent = loads(ids[0]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(value(sent[0], "limit"), "100");
    EXPECT_EQ(value(sent[0], "offset"), "0");
    // Unlike the title in the list's query, the filter is sent even when nothing is chosen, with
    // an empty value.
    EXPECT_TRUE(sent[0].hasQueryItem(QStringLiteral("filters[]")));
    EXPECT_EQ(value(sent[0], "filters[]"), "");
    EXPECT_EQ(detail->lastPage(), 3);

    detail->btnPagingLast_Click();
    waitIdle(*detail);
    EXPECT_EQ(detail->model().count(), 50);
    // Entry 3 sends "2" and keeps page 3.
    detail->cbFilter->setCurrentIndex(3);
    waitIdle(*detail);
    sent = loads(ids[0]);
    // The load from Last and the one the filter started by itself; no search button is needed.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(value(sent[1], "filters[]"), "2");
    EXPECT_EQ(value(sent[1], "offset"), "200");
    EXPECT_EQ(detail->currentPage(), 3);
    // Offset 200 lies past the 125 matches, so the kept page is empty while the last page drops
    // from 3 to 2.
    EXPECT_EQ(detail->model().count(), 0);
    EXPECT_EQ(detail->lastPage(), 2);
    detail->btnPagingLast_Click();
    waitIdle(*detail);
    // 125 matches less the 100 on page 1.
    EXPECT_EQ(detail->model().count(), 25);
    loads(ids[0]);

    // Every child comes back with 55 to the same page and filter.
    const struct {
        S screen;
        // Run inside the loop, so each click meets the page as it was reloaded after the previous
        // child.
        std::function<void()> open;
        // Read when the table is built, before any child opens. It stays right for the later
        // clicks because the reloads keep the page and the filter. Edit and cancel concern the
        // whole request and pass no employee.
        std::string employeeId;
    } opens[] = {
        {S::ZARP0060, [&] { detail->pnlRequestList->clickButton(0, Detail::kButtonOpen); }, detail->rowEmployeeId(0)},
        {S::ZARP0260, [&] { detail->pnlRequestList->clickButton(1, Detail::kButtonReset); }, detail->rowEmployeeId(1)},
        {S::ZARP0130, [&] { detail->btnFrom_ZARP0130_Click(); }, std::string()},
        {S::ZARP0140, [&] { detail->btnFrom_ZARP0140_Click(); }, std::string()},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(static_cast<int>(o.screen));
        o.open();
        auto child = children.screen(o.screen);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->requestId(), ids[0]);
        EXPECT_EQ(child->employeeId(), o.employeeId);
        // The reset screen gets 0 as its origin, yet it comes back in the same way as the others.
        EXPECT_EQ(child->getTransitionFormId(), o.screen == S::ZARP0260 ? 0 : mynumber::kFormRequestDetail);
        if (o.screen == S::ZARP0060) {
            EXPECT_EQ(child->requestTitle(), "依頼1");
        }
        child->finish(true, mynumber::kFormRequestDetail);
        waitIdle(*detail);
        EXPECT_TRUE(detail->isVisible());
        const auto reload = loads(ids[0]);
        // One return must cause one load, not one for the closing and another for the showing.
        ASSERT_EQ(reload.size(), 1u);
        EXPECT_EQ(value(reload[0], "offset"), "100");
        EXPECT_EQ(value(reload[0], "filters[]"), "2");
    }
    // The edit's completion passes 54 up to the list.
    detail->btnFrom_ZARP0130_Click();
    // An id that is not the detail's own closes the detail too and is passed on unchanged.
    children.screen(S::ZARP0130)->finish(true, mynumber::kFormRequestList);
    EXPECT_TRUE(detail->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    finish(detail);
}

// 120 targets make two pages, so "3" is the first number past the end.
TEST_F(RequestDetailTest, PageFieldBackAndErrors) {
    const auto employees = addEmployees(120);
    const auto ids = addRequests(1, employees);
    auto detail = openDetail(ids[0]);
    loads(ids[0]);
    for (const char* typed : {"0", "abc", "3a", "3"}) {
        prompter.clear();
        detail->pagingControls->txtCurrentPage->setText(QString::fromUtf8(typed));
        // No wait is needed: a refused number is reported within this call, without asking the
        // service.
        detail->pagingControls->controlTextDidEndEditing();
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber}) << typed;
        EXPECT_EQ(detail->pagingControls->txtCurrentPage->text(), "1");
    }
    detail->pagingControls->txtCurrentPage->setText(QStringLiteral("1"));
    detail->pagingControls->controlTextDidEndEditing();
    // Nothing was sent since the opening load, neither for the refused entries nor for the number
    // of the page already shown.
    EXPECT_TRUE(loads(ids[0]).empty());

    // A dropped connection keeps the screen; the pop-up is closed after it.
    prompter.clear();
    // Opened before the failing load, so that the check below can tell that it was closed.
    detail->btnDispPurpose_Click();
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    svc().injectFault("/service/qvd/mynumber/request/.*", 10, drop);
    detail->btnPagingNext_Click();
    waitIdle(*detail);
    // Taken away after the load has ended, so that what is left of the fault cannot hit a later
    // request.
    svc().clearFaults();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_FALSE(detail->isClosed());
    EXPECT_FALSE(detail->txtDispPurpose->isVisible());
    // The rows of page 1 are still there: a failed load must not empty the table.
    EXPECT_EQ(detail->model().count(), 100);

    detail->btnBack_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    EXPECT_TRUE(closedParent_);
    finish(detail);
}

// For the picture: all six statuses, with "0" and "2" appearing twice, under names of different
// lengths.
TEST_F(RequestDetailTest, RenderMixedStatuses) {
    const auto employees = addEmployees(8);
    const char* statuses[] = {"0", "1", "2", "3", "4", "", "0", "2"};
    for (size_t i = 0; i < employees.size(); ++i) setEmployeeStatus(employees[i], statuses[i]);
    svc().withState([](fake::ServiceState& s) {
        const char* names[][2] = {{"山田", "太郎"}, {"佐藤", "花子"}, {"鈴木", "一郎"}, {"高橋", "美咲"},
                                  {"田中", "健"},   {"伊藤", "直子"}, {"渡辺", "翔"},   {"中村", "由美"}};
        // Not checked against the table, so names needs a pair for each id in employeeOrder.
        size_t i = 0;
        // Goes by employeeOrder and not by the employees container, so that the names fall to the
        // employees in the service's order.
        for (const std::string& id : s.myNumber.employeeOrder) {
            s.myNumber.employees.at(id).lastName = names[i][0];
            s.myNumber.employees.at(id).firstName = names[i][1];
            ++i;
        }
        return 0;
    });
    const auto ids = addRequests(1, employees, "2026年 年末調整のマイナンバー収集");
    auto detail = openDetail(ids[0]);
    render(detail->window(), "QVDZARP0110Window-mixed");
    finish(detail);
}

}  // namespace
}  // namespace tenmori
