// The request edit: one load of every target, rows removable only while
// the employee has not answered, the start fixed once it has come, the
// period rules of the edit, and what goes on to the confirmation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "core/ResultCodes.h"
#include "mynumber/requests/QVDZARP0130WindowController.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using RequestEdit = QVDZARP0130WindowController;
using RequestEditConfirm = QVDZARP0131WindowController;
using B = RowButton;

// Drives the edit screen against the fake service with the day held at 31 August 2026. The period
// rules measure from that day, and whether the start is still ahead depends on it.
class RequestEditTest : public test::RequestScreensFixture {
protected:
    void SetUp() override {
        RequestScreensFixture::SetUp();
        clockScope_.reset();
        clockScope_ = std::make_unique<ScopedClock>(clock_);
    }
    void TearDown() override {
        // Ends the scope before the base tear-down, in the reverse order of SetUp.
        clockScope_.reset();
        RequestScreensFixture::TearDown();
    }
    // Changes a request inside the service, not through a screen, so it has to come before
    // openEdit for the load to bring the new values. The id must be one that addRequests returned,
    // as the pointer found is used unchecked.
    static void setRequest(const std::string& id, const std::string& start, const std::string& end, int step) {
        svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberCollection* c = s.myNumber.findRequest(id);
            c->requestStart = start;
            c->requestEnd = end;
            c->step = step;
            return 0;
        });
    }
    // Returns once the first load has ended, whether it succeeded or failed; tests that inject a
    // fault do so before calling it.
    std::shared_ptr<RequestEdit> openEdit(const std::string& requestId) {
        auto edit = makeWindow<RequestEdit>();
        watchClose(edit);
        edit->setTransitionFormId(mynumber::kFormRequestList);
        edit->setMyNumberRequestId(requestId);
        edit->showSelf();
        waitIdle(*edit);
        return edit;
    }
    static void waitIdle(const RequestEdit& edit) {
        EXPECT_TRUE(test::spinUntil([&] { return !edit.isMyNumberRequestDetailListBusy(); }));
    }
    // Ticks every employee in the target selection and comes back with them.
    static bool chooseEveryTarget(RequestEdit& edit) {
        edit.btnTargetSelect_Click();
        auto* selection = dynamic_cast<QVDZARP0250WindowController*>(edit.visibleWindowController());
        // A selection that did not open and one whose list never finished loading both give false,
        // which the callers treat as fatal.
        if (selection == nullptr || !test::spinUntil([&] { return !selection->isMyNumberTargetListBusy(); })) {
            return false;
        }
        selection->btnAllCheck_Click();
        selection->btnFrom_ZARP0120_Click();
        // Coming back starts another load if the request has not been loaded yet, so the edit may
        // be busy again here.
        waitIdle(edit);
        return true;
    }
    // Gives the employee ids in list order, so that a comparison checks the order and duplicates
    // along with the contents.
    static std::vector<std::string> listedEmployees(const RequestEdit& edit) {
        std::vector<std::string> listed;
        for (const MyNumberTargetEntry& entry : edit.targetTable().targets().all()) listed.push_back(entry.employeeId);
        return listed;
    }
    // Returns the loads of this request sent since the previous call and moves seen_ forward. A
    // call whose result is dropped therefore sets the starting point for the next one.
    std::vector<QUrlQuery> loads(const std::string& requestId) {
        return queriesSince("/service/qvd/mynumber/request/" + requestId, &seen_);
    }

    // Declared ahead of clockScope_ so that it is destroyed after the scope built on it.
    RecordingClock clock_{QDateTime(QDate(2026, 8, 31), QTime(9, 0))};
    std::unique_ptr<ScopedClock> clockScope_;
    size_t seen_ = 0;
};

TEST_F(RequestEditTest, OneLoadRowsAndRemoval) {
    const auto employees = addEmployees(5);
    // One employee per kind of status. "0" and the empty status leave the row removable; "1" and
    // "3" mean the employee has answered and hide the button.
    const char* statuses[] = {"0", "1", "", "3", "0"};
    for (size_t i = 0; i < employees.size(); ++i) setEmployeeStatus(employees[i], statuses[i]);
    const auto ids = addRequests(1, employees);
    svc().withState([](fake::ServiceState& s) {
        // back() is the request just added, since addRequests was asked for one.
        s.myNumber.requests.back().purpose = "扶養控除の申告のため\n2行目";
        return 0;
    });
    loads(ids[0]);
    auto edit = openEdit(ids[0]);
    const auto sent = loads(ids[0]);
    ASSERT_EQ(sent.size(), 1u);
    // A single load with limit 0 brings all five rows; there is no second load for a further page.
    EXPECT_EQ(value(sent[0], "limit"), "0");
    EXPECT_EQ(value(sent[0], "offset"), "0");
    EXPECT_EQ(edit->lblTitle->text(), QStringLiteral("依頼1"));
    EXPECT_EQ(edit->txtPurpose->text(), QStringLiteral("扶養控除の申告のため"));
    EXPECT_TRUE(edit->txtDispPurpose->isHidden());
    edit->btnDispPurpose_Click();
    EXPECT_FALSE(edit->txtDispPurpose->isHidden());
    EXPECT_EQ(edit->txtDispPurpose->toPlainText(), QStringLiteral("扶養控除の申告のため\n2行目"));
    edit->btnDispPurpose_Click();

    // A reference to the live model, not a copy: the removal loop at the end reads its count again
    // after rows have gone.
    const RequestTableModel& m = *edit->targetTable().model;
    ASSERT_EQ(m.count(), 5);
    // Expected label and delete button by row, in the order of `statuses`. The empty status shows
    // as "-" and can still be removed.
    const struct {
        const char* status;
        B remove;
    } rows[] = {{"収集依頼済み", B::Enabled},
                {"未確認", B::Hidden},
                {"-", B::Enabled},
                {"承認済み", B::Hidden},
                {"収集依頼済み", B::Enabled}};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(m.text(row, 1), QString::fromUtf8(rows[row].status)) << row;
        EXPECT_EQ(m.buttonState(row, RequestTargetTable::kButtonDelete), rows[row].remove) << row;
    }
    EXPECT_EQ(m.text(0, 4), QStringLiteral("社員 1"));
    // The four spaces at the end are part of the text the column shows.
    EXPECT_EQ(m.text(0, 5), QStringLiteral("e1@example.jp    "));
    EXPECT_TRUE(edit->btnNext->isEnabled());
    render(edit->window(), "QVDZARP0130Window");

    // The third row removed; a returning screen keeps the edit and loads
    // nothing again.
    EXPECT_TRUE(edit->targetTable().view->clickButton(2, RequestTargetTable::kButtonDelete));
    EXPECT_EQ(edit->targetTable().targets().size(), 4u);
    edit->btnTargetSelect_Click();
    auto* selection = dynamic_cast<QVDZARP0250WindowController*>(edit->visibleWindowController());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getTransitionFormId(), mynumber::kFormRequestEdit);
    EXPECT_TRUE(test::spinUntil([&] { return !selection->isMyNumberTargetListBusy(); }));
    // Leaves the selection without choosing, so the four targets must come back unchanged.
    selection->btnBack_Click();
    waitIdle(*edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->targetTable().targets().size(), 4u);
    EXPECT_TRUE(loads(ids[0]).empty());
    // Every removable row gone: Next disabled only when none is left.
    for (int row = m.count() - 1; row >= 0; --row) {
        edit->targetTable().view->clickButton(row, RequestTargetTable::kButtonDelete);
    }
    EXPECT_EQ(edit->targetTable().targets().size(), 2u);
    EXPECT_TRUE(edit->btnNext->isEnabled());
    finish(edit);
}

// Takes both sides of each limit, with today at 31 August 2026. Six months from a start of 1
// October end on 1 April 2027, so 2 April is refused. One month from 31 August ends on 30
// September, as that month has no 31st, so 1 October is refused.
TEST_F(RequestEditTest, PeriodRulesOfTheEdit) {
    const auto employees = addEmployees(1);
    using P = request_period::DateParts;
    // An empty newStart leaves the loaded start alone, and a null message means that Next must go
    // through.
    const struct {
        const char* name;
        const char* start;
        const char* end;
        int step;
        bool editable;
        P newStart, newEnd;
        const char* message;
    } cases[] = {
        {"step 0, start ahead: six months after the start pass",
         "2026/10/01",
         "2026/10/31",
         0,
         true,
         {"2026", "10", "01"},
         {"2027", "04", "01"},
         nullptr},
        {"one day more",
         "2026/10/01",
         "2026/10/31",
         0,
         true,
         {"2026", "10", "01"},
         {"2027", "04", "02"},
         "終了日は開始日より6ヶ月以内で選択してください。(MEPCP111)"},
        {"step 1, start past: the end up to a month from now",
         "2026/08/01",
         "2026/09/10",
         1,
         false,
         {},
         {"2026", "09", "30"},
         nullptr},
        {"one day more",
         "2026/08/01",
         "2026/09/10",
         1,
         false,
         {},
         {"2026", "10", "01"},
         "終了日は現在日より1ヶ月以内で選択してください。(MEPCP111)"},
        {"step 0, start past, not late: an end before today",
         "2026/08/01",
         "2026/09/10",
         0,
         false,
         {},
         {"2026", "08", "30"},
         "終了日は本日以降を指定してください。(MEPCP110)"},
        {"31 September",
         "2026/10/01",
         "2026/10/31",
         0,
         true,
         {},
         {"2026", "09", "31"},
         "終了日を正しく入力してください。(MEPCP109)"},
    };
    // Records the opening of the confirmation, so a passing case can be told by the screen it
    // reached.
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0131});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // A new request for each case, so the period and step set for one do not carry over to the
        // next.
        const auto ids = addRequests(1, employees);
        setRequest(ids[0], c.start, c.end, c.step);
        auto edit = openEdit(ids[0]);
        // The start is open while it lies ahead and locked once it has passed, at step 0 as well
        // as step 1. The end can be changed in every case.
        EXPECT_EQ(edit->isStartEditable(), c.editable);
        EXPECT_EQ(edit->cmbMyNumberDateFromYear->isEnabled(), c.editable);
        EXPECT_TRUE(edit->cmbMyNumberDateToYear->isEnabled());
        if (!c.newStart.year.empty()) edit->selectStart(c.newStart);
        // Year, month and day are chosen separately, so a day such as 31 September can be
        // selected; it is Next that refuses it.
        edit->selectEnd(c.newEnd);
        edit->btnNext_Click();
        if (c.message == nullptr) {
            EXPECT_EQ(prompter.count(), 0);
            EXPECT_NE(children.screen(MyNumberScreen::ZARP0131), nullptr);
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text.toStdString(), c.message);
        }
        finish(edit);
    }
}

// With a loaded year missing from the year list, the boxes could not show the request's own
// period. Both dates have to read back exactly as stored.
TEST_F(RequestEditTest, ALoadedYearOutsideTheListIsAdded) {
    const auto employees = addEmployees(1);
    const auto ids = addRequests(1, employees);
    setRequest(ids[0], "2015/04/01", "2015/04/30", 1);
    auto edit = openEdit(ids[0]);
    EXPECT_EQ(edit->startParts().text(), "2015/04/01");
    EXPECT_EQ(edit->endParts().text(), "2015/04/30");
    EXPECT_FALSE(edit->isStartEditable());
    finish(edit);
}

TEST_F(RequestEditTest, TheConfirmationGetsTheEdit) {
    const auto employees = addEmployees(3);
    const auto ids = addRequests(1, employees);
    setRequest(ids[0], "2026/10/01", "2026/10/31", 0);
    auto edit = openEdit(ids[0]);
    // The spaces around the text are dropped on the way to the confirmation.
    edit->txtComment->setPlainText(QStringLiteral("  至急ご対応ください。 "));
    // Only the end is moved, to a day well within six months of 1 October; the start and the title
    // must arrive as loaded.
    edit->selectEnd({"2026", "11", "15"});
    edit->btnNext_Click();
    auto* confirm = dynamic_cast<RequestEditConfirm*>(edit->visibleWindowController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getTransitionFormId(), mynumber::kFormRequestEdit);
    EXPECT_EQ(confirm->requestId(), ids[0]);
    EXPECT_EQ(confirm->summary().title, "依頼1");
    EXPECT_EQ(confirm->summary().start, "2026/10/01");
    EXPECT_EQ(confirm->summary().end, "2026/11/15");
    EXPECT_EQ(confirm->summary().comment, "至急ご対応ください。");
    EXPECT_EQ(confirm->targetTable().targets().size(), 3u);
    // Back: the edit shows itself with everything as it was, no load.
    loads(ids[0]);
    confirm->btnBack_Click();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->endParts().text(), "2026/11/15");
    EXPECT_TRUE(loads(ids[0]).empty());
    finish(edit);
}

// An employee and a sole proprietor may share a control number: the edit
// keeps both, a change of the comment alone sends every target it loaded,
// and the selection adds a target of the other type under a listed number.
TEST_F(RequestEditTest, TargetsSharingAControlNumberStay) {
    const auto employees = addEmployees(4);
    svc().withState([&](fake::ServiceState& s) {
        // Pairs the employees by number: the second takes the first's and the fourth takes the
        // third's, each with control type "1". The numbers are then no longer unique, but type and
        // number together are.
        fake::MyNumberEmployee& sole = s.myNumber.employees.at(employees[1]);
        sole.controlType = "1";
        sole.controlNumber = s.myNumber.employees.at(employees[0]).controlNumber;
        fake::MyNumberEmployee& other = s.myNumber.employees.at(employees[3]);
        other.controlType = "1";
        other.controlNumber = s.myNumber.employees.at(employees[2]).controlNumber;
        return 0;
    });
    // The request holds the first three; the fourth shares the third's number.
    const auto ids = addRequests(1, {employees[0], employees[1], employees[2]});
    setRequest(ids[0], "2026/10/01", "2026/10/31", 0);
    auto edit = openEdit(ids[0]);
    // Two rows show C10001. Matching by number alone would have merged them and lost an employee
    // from the request.
    EXPECT_EQ(column(*edit->targetTable().model, 2), (std::vector<std::string>{"C10001", "C10001", "C10003"}));

    edit->txtComment->setPlainText(QStringLiteral("コメントだけ変更"));
    edit->btnNext_Click();
    auto* confirm = dynamic_cast<RequestEditConfirm*>(edit->visibleWindowController());
    ASSERT_NE(confirm, nullptr);
    confirm->btnFrom_ZARP0131_Click();
    EXPECT_TRUE(test::spinUntil([&] { return !confirm->isRequestBusy(); }));
    const auto sent = requestsMatching("/service/qvd/mynumber/request/" + ids[0]);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "PUT");
    // Cuts the body before the period, leaving just the targets, which must be the three loaded
    // ones in their order.
    EXPECT_EQ(sent.back().body.substr(0, sent.back().body.find("&request_start=")),
              "employee_id[]=" + employees[0] + "&employee_id[]=" + employees[1] + "&employee_id[]=" + employees[2]);
    finish(edit);

    // The selection's ticks: the listed ones add nothing, the sole
    // proprietor under the third's number is added.
    edit = openEdit(ids[0]);
    ASSERT_TRUE(chooseEveryTarget(*edit));
    // Three ticked employees are already listed and are not doubled. The fourth has the listed
    // number C10003 but another type, so it is added at the end.
    EXPECT_EQ(listedEmployees(*edit), employees);
    finish(edit);
}

TEST_F(RequestEditTest, AFailedLoadIsTriedAgain) {
    const auto employees = addEmployees(2);
    const auto ids = addRequests(1, employees);
    // Refuses one load; the one started by the second showSelf gets through.
    svc().injectFault("/service/qvd/mynumber/request/" + ids[0], 1, statusFault(409, 9));
    auto edit = openEdit(ids[0]);
    EXPECT_EQ(prompter.codes(), std::vector<int>{1135});
    // A failed load leaves the window open and empty with Next off, so it can be shown again for
    // another try.
    EXPECT_FALSE(edit->isClosed());
    EXPECT_TRUE(edit->targetTable().targets().empty());
    EXPECT_FALSE(edit->btnNext->isEnabled());
    edit->showSelf();
    waitIdle(*edit);
    EXPECT_EQ(edit->targetTable().targets().size(), 2u);
    EXPECT_TRUE(edit->btnNext->isEnabled());
    finish(edit);
}

// Targets chosen while the request has not come: the return from the
// selection loads again, Next stays off through a removal (no title, no
// purpose, no period to measure from), and the request that comes at last
// keeps the chosen targets after its own.
TEST_F(RequestEditTest, TargetsChosenBeforeTheRequestCame) {
    const auto employees = addEmployees(3);
    const auto ids = addRequests(1, {employees[0], employees[1]});
    setRequest(ids[0], "2026/10/01", "2026/10/31", 0);
    // Two refusals: one for the load on opening, one for the load on coming back from the
    // selection. The third load succeeds.
    svc().injectFault("/service/qvd/mynumber/request/" + ids[0], 2, statusFault(409, 9));
    loads(ids[0]);
    auto edit = openEdit(ids[0]);
    EXPECT_EQ(loads(ids[0]).size(), 1u);

    ASSERT_TRUE(chooseEveryTarget(*edit));
    EXPECT_EQ(loads(ids[0]).size(), 1u);
    // One prompt for each failed load.
    EXPECT_EQ(prompter.codes(), (std::vector<int>{1135, 1135}));
    EXPECT_TRUE(edit->lblTitle->text().isEmpty());
    ASSERT_EQ(edit->targetTable().targets().size(), 3u);
    EXPECT_FALSE(edit->btnNext->isEnabled());
    EXPECT_TRUE(edit->targetTable().view->clickButton(0, RequestTargetTable::kButtonDelete));
    EXPECT_EQ(edit->targetTable().targets().size(), 2u);
    // Targets are present, but without the loaded request that is not enough for Next; a removal
    // must not switch it on by recounting the rows.
    EXPECT_FALSE(edit->btnNext->isEnabled());

    edit->showSelf();
    waitIdle(*edit);
    EXPECT_EQ(loads(ids[0]).size(), 1u);
    EXPECT_EQ(edit->lblTitle->text(), QStringLiteral("依頼1"));
    EXPECT_EQ(edit->endParts().text(), "2026/10/31");
    // The request brings the first two employees, and the third, known only from the selection,
    // follows them. A target found on both sides is listed once.
    EXPECT_EQ(listedEmployees(*edit), employees);
    EXPECT_TRUE(edit->btnNext->isEnabled());
    // Loaded: the next show keeps the edit.
    edit->showSelf();
    waitIdle(*edit);
    EXPECT_TRUE(loads(ids[0]).empty());
    finish(edit);
}

}  // namespace
}  // namespace tenmori
