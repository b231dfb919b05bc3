// The choice of a request's targets: pages of the service's targets, ticks
// kept across pages, what Add and Back hand to the opener, the page field.
#include <gtest/gtest.h>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using Selection = QVDZARP0250WindowController;
constexpr const char* kTargetPath = "/service/qvd/mynumber/employee/subject/list";

// Each page is a load of its own from the service, so the tests wait after every paging step and
// check the offsets that were sent. Ticks belong to the window and outlive the page they were made
// on.
class TargetSelectionTest : public test::RequestScreensFixture {
protected:
    // The transition given here is the form id the window closes with, both on Add and on Back.
    std::shared_ptr<Selection> openSelection(int transition = mynumber::kFormNewRequest) {
        auto selection = makeWindow<Selection>();
        watchClose(selection);
        selection->setTransitionFormId(transition);
        selection->showSelf();
        waitIdle(*selection);
        return selection;
    }
    static void waitIdle(const Selection& selection) {
        EXPECT_TRUE(test::spinUntil([&] { return !selection.isMyNumberTargetListBusy(); }));
    }
    // Walks one page at a time and waits for each load, as a paging step taken during a load may
    // not count. The page must exist: the loops end only when the current page reaches it.
    static void toPage(Selection& selection, int64_t page) {
        while (selection.currentPage() < page) {
            selection.btnPagingNext_Click();
            waitIdle(selection);
        }
        while (selection.currentPage() > page) {
            selection.btnPagingBack_Click();
            waitIdle(selection);
        }
    }
    // Hands out the queries recorded since the last call and moves seen_ on, so each query is
    // returned once. A call whose result is dropped clears the slate for the next check.
    std::vector<QUrlQuery> loads() { return queriesSince(kTargetPath, &seen_); }

    size_t seen_ = 0;
};

TEST_F(TargetSelectionTest, PagesForEachTotal) {
    // The last offset is (lastPage - 1) * 100: 250 targets give 3 pages, offset 200 and 50 rows. A
    // total of 0 still counts as one page, with offset 0 and no rows.
    const struct {
        int total;
        int64_t lastPage;
        int firstRows, lastRows;
        const char* lastOffset;
    } cases[] = {{0, 1, 0, 0, "0"}, {100, 1, 100, 100, "0"}, {101, 2, 100, 1, "100"}, {250, 3, 100, 50, "200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Without this the totals would add up from row to row. The map and the order are emptied
        // together, because the order holds the keys of the map.
        svc().withState([](fake::ServiceState& s) {
            s.myNumber.employees.clear();
            s.myNumber.employeeOrder.clear();
            return 0;
        });
        addEmployees(c.total);
        auto selection = openSelection();
        auto first = loads();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(value(first[0], "limit"), "100");
        EXPECT_EQ(value(first[0], "offset"), "0");
        EXPECT_EQ(selection->model().count(), c.firstRows);
        EXPECT_EQ(selection->lastPage(), c.lastPage);
        EXPECT_EQ(selection->pagingControls->btnPagingNext->isEnabled(), c.lastPage > 1);
        EXPECT_FALSE(selection->pagingControls->btnPagingBack->isEnabled());
        if (c.total > 0) {
            EXPECT_EQ(selection->model().text(0, 0), QStringLiteral("C10001"));
            EXPECT_EQ(selection->model().text(0, 2), QStringLiteral("社員 1"));
            EXPECT_EQ(selection->rows().at(0).name, "社員 1");
            EXPECT_EQ(selection->rows().at(0).email, "e1@example.jp");
            EXPECT_FALSE(selection->rows().at(0).employeeId.empty());
        }
        // The last-page button sends a load even when that page is already on show, as with totals
        // 0 and 100; that is why one query is expected for every total.
        selection->btnPagingLast_Click();
        waitIdle(*selection);
        const auto last = loads();
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(value(last[0], "offset"), c.lastOffset);
        EXPECT_EQ(selection->model().count(), c.lastRows);
        // Add with nothing ticked hands back an empty list, not none.
        selection->btnFrom_ZARP0120_Click();
        ASSERT_TRUE(selection->getCheckList().has_value());
        EXPECT_TRUE(selection->getCheckList()->empty());
        EXPECT_EQ(closedWith_, mynumber::kFormNewRequest);
        EXPECT_EQ(prompter.count(), 0);
        finish(selection);
    }
}

TEST_F(TargetSelectionTest, TicksAcrossPagesAndWhatComesBack) {
    addEmployees(300);
    auto selection = openSelection(mynumber::kFormRequestEdit);
    // Page 1 by the page tick, page 3 by single ticks, page 2 ticked and
    // cleared again.
    selection->btnAllCheck_Click();
    toPage(*selection, 3);
    for (int row = 0; row < 100; ++row) selection->pnlTargetList->clickCheck(row);
    toPage(*selection, 2);
    selection->btnAllCheck_Click();
    selection->pnlTargetList->clickCheck(5);  // one untick
    // 100 from page 1, 100 from page 3 and 99 from page 2, after its one untick.
    EXPECT_EQ(selection->checkedCount(), 299u);
    // Clears the page on show and no other: 299 less the 99 ticks of page 2 leaves 200.
    selection->btnAllClear_Click();
    EXPECT_EQ(selection->checkedCount(), 200u);
    // The ticks of page 1 are found again there.
    toPage(*selection, 1);
    for (int row = 0; row < 100; ++row) ASSERT_TRUE(selection->model().isChecked(row)) << row;
    toPage(*selection, 2);
    for (int row = 0; row < 100; ++row) ASSERT_FALSE(selection->model().isChecked(row)) << row;

    selection->btnFrom_ZARP0120_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormRequestEdit);
    EXPECT_TRUE(closedParent_);
    ASSERT_TRUE(selection->getCheckList().has_value());
    const MyNumberTargetEntries& back = *selection->getCheckList();
    ASSERT_EQ(back.size(), 200u);
    for (size_t i = 0; i < back.size(); ++i) {
        // The number counts from 0 over the whole list, not within a page. Entries 0 to 99 come
        // from page 1 and keep their index; from 100 on they come from page 3, so entry 100 has
        // number 200 and control number C10201.
        const int64_t expected = i < 100 ? static_cast<int64_t>(i) : static_cast<int64_t>(i) + 100;
        ASSERT_EQ(back[i].number, expected) << i;
        ASSERT_EQ(back[i].controlNumber, "C" + std::to_string(10001 + expected)) << i;
        ASSERT_EQ(back[i].checkKey(), "0:" + back[i].controlNumber) << i;
    }
    finish(selection);

    // Back after ticking hands back nothing.
    selection = openSelection();
    selection->btnAllCheck_Click();
    selection->btnBack_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormNewRequest);
    EXPECT_FALSE(selection->getCheckList().has_value());
    finish(selection);
}

TEST_F(TargetSelectionTest, ThePageField) {
    addEmployees(250);
    auto selection = openSelection();
    toPage(*selection, 2);
    // Drops the loads made so far, so that the empty result after the loop proves that no refused
    // input reached the service.
    loads();
    // Below the first page, not a number, a number with text after it, and one past the last page,
    // which is 3 for 250 targets. "2x" would pass a reading that stops at the first character that
    // is no digit.
    for (const char* typed : {"0", "a", "2x", "4"}) {
        prompter.clear();
        selection->pagingControls->txtCurrentPage->setText(QString::fromUtf8(typed));
        selection->pagingControls->controlTextDidEndEditing();
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber}) << typed;
        // A refused input is replaced by the number of the page still on show.
        EXPECT_EQ(selection->pagingControls->txtCurrentPage->text(), "2") << typed;
    }
    EXPECT_TRUE(loads().empty());

    // A page typed while a paging load runs is not taken.
    selection->btnPagingNext_Click();
    selection->pagingControls->txtCurrentPage->setText(QStringLiteral("1"));
    // There is no wait between the click and this call, so the load of page 3 is still running.
    // The single query with offset 200 shows that the typed 1 was dropped and not kept for later.
    selection->pagingControls->controlTextDidEndEditing();
    waitIdle(*selection);
    const auto sent = loads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(value(sent[0], "offset"), "200");
    EXPECT_EQ(selection->currentPage(), 3);

    selection->pagingControls->txtCurrentPage->setText(QStringLiteral("1"));
    // The same input as before, now with no load running, is taken: page 1 is loaded from offset
    // 0.
    selection->pagingControls->controlTextDidEndEditing();
    waitIdle(*selection);
    EXPECT_EQ(value(loads().at(0), "offset"), "0");
    EXPECT_EQ(selection->currentPage(), 1);
    finish(selection);
}

TEST_F(TargetSelectionTest, FailedLoads) {
    addEmployees(120);
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    const struct {
        fake::Fault fault;
        // How many requests the fault hits. The dropped connection is set for ten, so that a load
        // sent again fails too; even then one message is expected.
        int times;
        int code;  // 0: any message
        bool closes;
        int closedWith;
    } cases[] = {
        {statusFault(401, 4), 1, kErrTerminalKeyInvalid, true, QVDWindowController::kOpenFormIdLogin},
        {statusFault(503), 1, kErrMaintenance, true, QVDWindowController::kOpenFormIdLogin},
        {statusFault(409, 130), 1, kErrNoMyNumberAuthority, true, 0},
        {drop, 10, 0, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        prompter.clear();
        closedWith_ = -1;
        test::RecordingAppHook hook;
        auto selection = openSelection();
        selection->btnAllCheck_Click();
        // Injected after the first page has loaded and been ticked, so the fault meets the load of
        // page 2. The 120 employees are there to give Next a second page.
        svc().injectFault(kTargetPath, c.times, c.fault);
        selection->btnPagingNext_Click();
        waitIdle(*selection);
        ASSERT_EQ(prompter.count(), 1);
        if (c.code != 0) {
            EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        }
        EXPECT_EQ(selection->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (!c.closes) {
            // The rows drawn last stay, with their ticks.
            EXPECT_EQ(selection->model().count(), 100);
            EXPECT_TRUE(selection->model().isChecked(0));
            EXPECT_EQ(selection->checkedCount(), 100u);
        }
        finish(selection);
        // Faults left over from the ten would hit the next row's opening load. The employees are
        // added only after SetUp has run again, so that they are there for the next window.
        svc().clearFaults();
        SetUp();
        addEmployees(120);
    }
}

TEST_F(TargetSelectionTest, Render) {
    addEmployees(7);
    svc().withState([](fake::ServiceState& s) {
        const char* names[][2] = {{"山田", "太郎"}, {"佐藤", "花子"}, {"鈴木", "一郎"}, {"高橋", "美咲"},
                                  {"田中", "健"},   {"伊藤", "直子"}, {"渡辺", "翔"}};
        size_t i = 0;
        // The names are handed out in list order, so row 0 gets the first one. The index is not
        // checked against the table: the number of employees must not exceed its seven names.
        for (const std::string& id : s.myNumber.employeeOrder) {
            s.myNumber.employees.at(id).lastName = names[i][0];
            s.myNumber.employees.at(id).firstName = names[i][1];
            ++i;
        }
        return 0;
    });
    auto selection = openSelection();
    selection->pnlTargetList->clickCheck(1);
    selection->pnlTargetList->clickCheck(4);
    render(selection->window(), "QVDZARP0250Window");
    finish(selection);
}

}  // namespace
}  // namespace tenmori
