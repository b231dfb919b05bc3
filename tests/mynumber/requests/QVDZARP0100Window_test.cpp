// The collection-request list: pages, the title search, the rows and their
// buttons, and the screens it opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0100WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using List = QVDZARP0100WindowController;
// The requests loads() picks out and the path SessionEndAndAuthority puts its faults on.
constexpr const char* kListPath = "/service/qvd/mynumber/request/list";

// Each test opens the real list screen against the fake service and drives it through its click
// handlers. A handler starts a load that ends later, so a test calls waitIdle() before it reads
// rows, pages or messages, and then loads() to see which queries went out.
class RequestListTest : public test::RequestScreensFixture {
protected:
    // Returns with the opening load finished. watchClose() comes before showSelf() because the
    // list can close during that first load, and SessionEndAndAuthority reads closedWith_ right
    // after this call.
    std::shared_ptr<List> openList() {
        auto list = makeWindow<List>();
        watchClose(list);
        list->showSelf();
        waitIdle(*list);
        return list;
    }
    // Spins until the list is no longer busy. The EXPECT inside a helper records a timeout as a
    // failure but does not stop the test, so the checks after it may then fail too.
    static void waitIdle(const List& list) {
        EXPECT_TRUE(test::spinUntil([&] { return !list.isMyNumberRequestListBusy(); }));
    }
    // Setting the text alone asks for no page; the end-of-editing call commits it. Where the
    // number is refused no load starts, and the wait returns at once.
    static void typePage(List& list, const char* page) {
        list.pagingControls->txtCurrentPage->setText(QString::fromUtf8(page));
        list.pagingControls->controlTextDidEndEditing();
        waitIdle(list);
    }
    // Returns the list queries sent since the previous call and moves seen_ past them. A bare
    // loads() in a test therefore throws away what came before, so that the next call counts from
    // there.
    std::vector<QUrlQuery> loads() { return queriesSince(kListPath, &seen_); }

    // How far loads() has read; queriesSince() moves it on through the pointer.
    size_t seen_ = 0;
};

// Totals on both sides of the page size of 100. The last page is the total divided by 100 and
// rounded up, but at least 1: 250 gives pages of 100, 100 and 50, and the last one starts at
// offset (3 - 1) * 100 = 200.
TEST_F(RequestListTest, PagesForEachTotal) {
    const struct {
        int total;
        int64_t lastPage;
        int firstRows, lastRows;
        const char* lastOffset;
    } cases[] = {{0, 1, 0, 0, "0"}, {100, 1, 100, 100, "0"}, {101, 2, 100, 1, "100"}, {250, 3, 100, 50, "200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // The service's state lasts through the whole test. Without the clearing, the 101 of the
        // third case would come on top of the 100 of the second and make 201.
        svc().withState([](fake::ServiceState& s) {
            s.myNumber.requests.clear();
            return 0;
        });
        addRequests(c.total);
        auto list = openList();
        auto first = loads();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(value(first[0], "order_by"), "desc");
        EXPECT_EQ(value(first[0], "limit"), "100");
        EXPECT_EQ(value(first[0], "offset"), "0");
        // With no search the title is left out of the query altogether, not sent empty.
        EXPECT_FALSE(first[0].hasQueryItem(QStringLiteral("title")));
        EXPECT_EQ(list->model().count(), c.firstRows);
        EXPECT_EQ(list->lastPage(), c.lastPage);
        EXPECT_EQ(list->pagingControls->btnPagingNext->isEnabled(), c.lastPage > 1);
        EXPECT_EQ(list->pagingControls->btnPagingLast->isEnabled(), c.lastPage > 1);
        EXPECT_FALSE(list->pagingControls->btnPagingFirst->isEnabled());
        EXPECT_FALSE(list->pagingControls->btnPagingBack->isEnabled());
        if (c.total > 0) {
            // Titles are numbered from 1 as they are added and the order is descending, so with
            // 101 requests the top row is 依頼101.
            EXPECT_EQ(list->model().text(0, 0).toStdString(), "依頼" + std::to_string(c.total));
        }

        // The handler is called directly, so it runs even where the button is disabled. With a
        // single page it still loads, at offset 0, and the ASSERT below counts that load.
        list->btnPagingLast_Click();
        waitIdle(*list);
        const auto last = loads();
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(value(last[0], "offset"), c.lastOffset);
        EXPECT_EQ(list->currentPage(), c.lastPage);
        EXPECT_EQ(list->model().count(), c.lastRows);
        EXPECT_FALSE(list->pagingControls->btnPagingNext->isEnabled());
        EXPECT_EQ(list->pagingControls->btnPagingBack->isEnabled(), c.lastPage > 1);
        // This includes the total of 0: an empty list without a search is no error, unlike a
        // search without a hit.
        EXPECT_EQ(prompter.count(), 0);
        finish(list);
    }
}

// 年末 matches 130 of the 150 requests, which gives a full page of 100 and a second one of 30.
TEST_F(RequestListTest, TitleSearchPagingAndEmptyResults) {
    addRequests(130, {}, "年末調整");
    addRequests(20, {}, "扶養控除");
    auto list = openList();
    loads();

    // A search with no hit: 3239, logged, the rows cleared.
    list->txtTitle->setText(QStringLiteral("該当なし"));
    list->btnSearch_Click();
    waitIdle(*list);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSearchNoResult});
    EXPECT_EQ(list->model().count(), 0);
    // The log keeps the message on one line.
    std::string logged = getErrorMessage(kErrSearchNoResult);
    logged.erase(std::remove(logged.begin(), logged.end(), '\n'), logged.end());
    EXPECT_NE(logText().find(logged), std::string::npos);
    // A search that ends in a message must leave the button usable for the next one.
    EXPECT_TRUE(list->btnSearch->isEnabled());

    // The filter in force: typed text is not sent before Search.
    list->txtTitle->setText(QStringLiteral("年末"));
    list->btnSearch_Click();
    waitIdle(*list);
    // Typed but not searched for, so the Next below must still send 年末.
    list->txtTitle->setText(QStringLiteral("扶養"));
    list->btnPagingNext_Click();
    waitIdle(*list);
    auto sent = loads();
    // The search without a hit, the search for 年末 and Next, in that order; sent[0] is the first of
    // them.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(value(sent[1], "title"), "年末");
    EXPECT_EQ(value(sent[2], "title"), "年末");
    EXPECT_EQ(value(sent[2], "offset"), "100");
    EXPECT_EQ(list->model().count(), 30);
    EXPECT_EQ(list->currentPage(), 2);

    // Paging to a page that has emptied shows no message.
    svc().withState([](fake::ServiceState& s) {
        // Keeps the first 100 added, which all carry 年末調整. They still match the filter and fill
        // page 1, so whatever lies past it is empty.
        s.myNumber.requests.resize(100);
        return 0;
    });
    // The code of the first search is still recorded and would spoil the count below.
    prompter.clear();
    list->btnPagingNext_Click();
    waitIdle(*list);
    EXPECT_EQ(list->model().count(), 0);
    EXPECT_EQ(prompter.count(), 0);

    // An empty search is no filter.
    list->txtTitle->clear();
    list->btnSearch_Click();
    waitIdle(*list);
    sent = loads();
    ASSERT_FALSE(sent.empty());
    // The load from Next is among these as well, so the search is the last one, not the first.
    EXPECT_FALSE(sent.back().hasQueryItem(QStringLiteral("title")));
    EXPECT_EQ(list->currentPage(), 1);
    // Exactly the 100 requests left after the resize, back on page 1 although the list stood
    // further on.
    EXPECT_EQ(list->model().count(), 100);
    finish(list);
}

// Rows run against the order of adding: with four requests, r[3] is row 0 and r[0] is row 3.
TEST_F(RequestListTest, RowTextsAndButtons) {
    const auto employees = addEmployees(2);
    // The "\r\n" turns into a single blank, so the front part is 2 + 1 + 2 + 1 + 2 = 8 characters
    // and the 33 x make 41, one more than is shown whole.
    const std::string fortyOne = "ab\r\ncd\nef" + std::string(33, 'x');  // 41 characters once the breaks are blanks
    const auto ids = addRequests(4, {employees[0]});
    svc().withState([&](fake::ServiceState& s) {
        auto& r = s.myNumber.requests;
        // Exactly at the limit: 2 + 38 characters must appear uncut and without the ellipsis.
        r[0].purpose = "目的" + std::string(38, 'z');  // 40 characters
        r[1].purpose = fortyOne;
        r[2].cancelled = true;
        r[3].createDate = "2026/11/30 23:59:59";
        return 0;
    });
    auto list = openList();
    // A reference taken once and read again after each showSelf(), so the checks rely on the list
    // refilling the same model object.
    const RequestTableModel& m = list->model();
    ASSERT_EQ(m.count(), 4);
    // The service's order: the last request first.
    EXPECT_EQ(list->rowRequestId(0), ids[3]);
    EXPECT_EQ(m.text(3, 1).toStdString(), "目的" + std::string(38, 'z'));
    // The cut keeps 39 characters, 8 + 31, and the ellipsis is the 40th.
    EXPECT_EQ(m.text(2, 1).toStdString(), "ab cd ef" + std::string(31, 'x') + "…");
    // The time of 23:59:59 is dropped without moving the date to the next day.
    EXPECT_EQ(m.text(0, 3), QStringLiteral("2026/11/30"));
    EXPECT_EQ(m.text(0, 2), QStringLiteral("2026/12/31"));
    EXPECT_EQ(m.text(0, 4), QStringLiteral("0件／1件"));

    // (cancelled, cancel permitted) -> the row's buttons and its note.
    setEmployeeStatus(employees[0], "3");
    // Showing the list again loads it afresh, which brings the changed status into the rows.
    list->showSelf();
    waitIdle(*list);
    using B = RowButton;
    // All four requests have the same single target, so its status "3" (approved) takes the cancel
    // button from the uncancelled rows at one stroke. Row 1 is r[2], the cancelled one.
    const struct {
        int row;
        bool note;
        B edit, cancel;
    } rows[] = {
        {0, false, B::Enabled, B::Hidden},  // registered: no cancel
        {1, true, B::Hidden, B::Hidden},    // cancelled
    };
    for (const auto& r : rows) {
        EXPECT_EQ(m.buttonState(r.row, List::kButtonDetail), B::Enabled) << r.row;
        EXPECT_EQ(m.buttonState(r.row, List::kButtonEdit), r.edit) << r.row;
        EXPECT_EQ(m.buttonState(r.row, List::kButtonCancel), r.cancel) << r.row;
        EXPECT_EQ(m.row(r.row).note == QStringLiteral("取り消し済み"), r.note) << r.row;
    }
    // With "1" the cancel button returns on row 0 but stays hidden on row 1, because being
    // cancelled outweighs the target's status.
    setEmployeeStatus(employees[0], "1");
    list->showSelf();
    waitIdle(*list);
    EXPECT_EQ(m.buttonState(0, List::kButtonEdit), B::Enabled);
    EXPECT_EQ(m.buttonState(0, List::kButtonCancel), B::Enabled);
    EXPECT_EQ(m.buttonState(1, List::kButtonCancel), B::Hidden);
    finish(list);
}

// 150 matching requests, so page 2 at offset 100 holds 50. The list stands there with its filter
// set before the first child opens.
TEST_F(RequestListTest, ChildrenComeBackToTheSamePageAndFilter) {
    test::RecordingMyNumberScreens children({S::ZARP0110, S::ZARP0120, S::ZARP0130, S::ZARP0140});
    const auto ids = addRequests(150, {}, "年末");
    auto list = openList();
    list->txtTitle->setText(QStringLiteral("年末"));
    list->btnSearch_Click();
    waitIdle(*list);
    list->btnPagingNext_Click();
    waitIdle(*list);
    loads();

    const struct {
        S screen;
        int button;  // a row button, or -1 for the new-request button
        // The form id the child is told it came from: 54 is the list's own, kFormRequestList,
        // while the detail gets 0.
        int transition;
    } opens[] = {{S::ZARP0110, List::kButtonDetail, 0},
                 {S::ZARP0130, List::kButtonEdit, 54},
                 {S::ZARP0140, List::kButtonCancel, 54},
                 {S::ZARP0120, -1, 54}};
    for (const auto& o : opens) {
        SCOPED_TRACE(static_cast<int>(o.screen));
        if (o.button >= 0) {
            // Row 0 of the page shown, so the id compared below belongs to page 2.
            ASSERT_TRUE(list->pnlRequestList->clickButton(0, o.button));
            // A second click while it is open does nothing.
            list->pnlRequestList->clickButton(1, o.button);
        } else {
            list->btnFrom_ZARP0120_Click();
            list->btnFrom_ZARP0120_Click();
        }
        auto child = children.screen(o.screen);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getTransitionFormId(), o.transition);
        // A new request has no id yet, so its screen must get an empty one.
        EXPECT_EQ(child->requestId(), o.button >= 0 ? list->rowRequestId(0) : std::string());
        EXPECT_FALSE(list->isVisible());
        // Finishing with the list's own id makes the list show itself and load once more, rather
        // than close.
        child->finish(true, mynumber::kFormRequestList);
        waitIdle(*list);
        EXPECT_TRUE(list->isVisible());
        const auto reload = loads();
        ASSERT_EQ(reload.size(), 1u);
        EXPECT_EQ(value(reload[0], "offset"), "100");
        EXPECT_EQ(value(reload[0], "title"), "年末");
    }
    EXPECT_EQ(children.log.size(), 8u);  // one open and one close each

    // Another id with the parent-close flag travels up.
    list->pnlRequestList->clickButton(0, List::kButtonDetail);
    children.screen(S::ZARP0110)->finish(true, QVDWindowController::kOpenFormIdLogin);
    EXPECT_TRUE(list->isClosed());
    EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
    finish(list);
    (void)ids;
}

TEST_F(RequestListTest, BackMenuAndThePageField) {
    addRequests(250);
    auto list = openList();
    list->btnPagingNext_Click();
    waitIdle(*list);
    loads();
    // 0 lies before the first page and 4 after the last, page 3. "3a" is refused although it
    // begins with a valid number. After each refusal the field goes back to the current page, 2.
    for (const char* typed : {"0", "abc", "3a", "4"}) {
        prompter.clear();
        typePage(*list, typed);
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber}) << typed;
        EXPECT_EQ(list->pagingControls->txtCurrentPage->text(), "2") << typed;
    }
    typePage(*list, "2");
    // Covers the four refused entries as well as the "2": none of them may cause a load.
    EXPECT_TRUE(loads().empty());
    typePage(*list, "3");
    EXPECT_EQ(list->currentPage(), 3);
    // at() throws when nothing was sent, so a missing load fails the test instead of reading past
    // the end.
    EXPECT_EQ(value(loads().at(0), "offset"), "200");

    list->btnBack_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormRequestMenu);
    EXPECT_TRUE(closedParent_);
    finish(list);
    // Back has closed the first list, so the menu button is tried on a new one.
    list = openList();
    list->btnFrom_ZARP0030_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormMenu);
    finish(list);
}

// A failing opening load closes the list by itself. An invalid terminal key or maintenance leads
// to the login form; a missing authority closes with 0.
TEST_F(RequestListTest, SessionEndAndAuthority) {
    addRequests(3);
    const struct {
        int status, error, code, closedWith;
    } cases[] = {
        {401, 4, kErrTerminalKeyInvalid, QVDWindowController::kOpenFormIdLogin},
        {503, -1, kErrMaintenance, QVDWindowController::kOpenFormIdLogin},
        {409, 130, kErrNoMyNumberAuthority, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        prompter.clear();
        // 0 is an expected value in the last case, so the reset uses -1; otherwise a list that had
        // not closed could pass.
        closedWith_ = -1;
        // Set before openList(), because the opening load is the one that has to fail.
        svc().injectFault(kListPath, 1, statusFault(c.status, c.error));
        test::RecordingAppHook hook;
        auto list = openList();
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_TRUE(list->isClosed());
        EXPECT_EQ(closedWith_, c.closedWith);
        EXPECT_TRUE(closedParent_);
        finish(list);
        // gtest runs SetUp() once per test, so it is called by hand to give the next case a fresh
        // fixture, and the requests are added after it.
        SetUp();
        addRequests(3);
    }
}

// The picture has a cancelled row among normal ones. With six requests, index 1 appears as row 4
// and index 4 as row 1.
TEST_F(RequestListTest, Render) {
    const auto employees = addEmployees(3);
    addRequests(6, employees, "マイナンバー収集 2026年");
    svc().withState([](fake::ServiceState& s) {
        s.myNumber.requests[1].cancelled = true;
        // 25 characters, a line break and 22 more make 48, so the picture also shows a break
        // turned into a blank and a cut text.
        s.myNumber.requests[4].purpose =
            "給与所得者の扶養控除等（異動）申告書の提出のため、\n従業員本人と扶養家族の個人番号を収集します。";
        return 0;
    });
    auto list = openList();
    // Stops here if the rows are missing, so that no picture of an incomplete list is made.
    ASSERT_EQ(list->model().count(), 6);
    render(list->window(), "QVDZARP0100Window");
    finish(list);
}

}  // namespace
}  // namespace tenmori
