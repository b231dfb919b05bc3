// The new request input: the default purpose, the targets in pages, the
// merge of a second selection, the input checks in their order, Back, and
// the two layouts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWheelEvent>
#include <optional>

#include "core/ResultCodes.h"
#include "fakeservice/ServerFiles.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/RequestInputChecks.h"
#include "mynumber/requests/RequestScreensSupport.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using NewInput = QVDZARP0120WindowController;

// The default purpose's file, however many "/" the client puts before it.
constexpr const char* kPurposePattern = "/+etc/ZAR_tool/mynumber_request_purpose\\.txt";
// Two lines, so the check of the default text also shows that the line break survives the
// download.
constexpr const char* kPurpose = "給与所得の源泉徴収票作成事務のため\n扶養控除等申告書の作成事務のため";

// Opens the input screen under a recording clock and with a purpose file on the fake service.
// "Today" and the 20-second limit follow clock_, so the tests set the date and let time pass
// without waiting.
class NewRequestTest : public test::RequestScreensFixture {
protected:
    void SetUp() override {
        RequestScreensFixture::SetUp();
        // Ends an earlier scope first. The assignment alone would build the new ScopedClock before
        // destroying the old one, and the two would overlap.
        clockScope_.reset();
        clockScope_ = std::make_unique<ScopedClock>(clock_);
        setPurposeFile(kPurpose);
    }
    void TearDown() override {
        // The clock scope was set up last, so it ends before the base fixture is torn down.
        clockScope_.reset();
        RequestScreensFixture::TearDown();
    }
    // Puts the text where the screen downloads it from; it must be called before the screen is
    // shown.
    static void setPurposeFile(const std::string& text) {
        svc().withState([&](fake::ServiceState& s) {
            s.putWebFile(fake::kRequestPurposePath, text);
            return 0;
        });
    }
    // The input as the request list opens it, or the employee list with its
    // chosen employees; the default purpose has come (or failed).
    std::shared_ptr<NewInput> openInput(const MyNumberTargetEntries& targets = {}) {
        auto input = makeWindow<NewInput>();
        watchClose(input);
        // The form id given here is where Back leads, so an input opened with targets closes
        // towards the employee list, as BackAsksFirst expects.
        input->setTransitionFormId(targets.empty() ? mynumber::kFormRequestList : mynumber::kFormEmployeeList);
        // Handed over before showSelf(), so the first showing already has the list layout.
        if (!targets.empty()) input->setTargetList(targets);
        input->showSelf();
        waitPurpose(*input);
        return input;
    }
    // Returns after success, failure or the time limit alike; a test has to look at the purpose
    // itself to know which it was.
    static void waitPurpose(const NewInput& input) {
        EXPECT_TRUE(test::spinUntil([&] { return !input.isPurposeLoading(); }));
    }
    // `count` entries as the employee list hands them over.
    static MyNumberTargetEntries entries(int count, int firstNumber = 0) {
        MyNumberTargetEntries list;
        for (int i = 0; i < count; ++i) {
            MyNumberTargetEntry e;
            e.controlType = "0";
            // Starts at C20000, apart from the C10001 and up of addEmployees(), so the two kinds
            // cannot be mistaken for duplicates. entries(3) gives C20000 to C20002.
            e.controlNumber = "C" + std::to_string(20000 + firstNumber + i);
            e.name = "社員 " + std::to_string(firstNumber + i);
            e.employeeId = "E" + std::to_string(firstNumber + i);
            e.number = firstNumber + i;
            list.push_back(e);
        }
        return list;
    }
    // The targets of all pages in their order, not just the page shown.
    static std::vector<std::string> controlNumbers(const NewInput& input) {
        std::vector<std::string> numbers;
        for (const auto& e : input.targetTable().targets().all()) numbers.push_back(e.controlNumber);
        return numbers;
    }
    // Writes into the fields directly and replaces the default purpose. Left out, the comment is
    // cleared.
    void fill(NewInput& input, const QString& title, const QString& purpose, const QString& comment = {}) {
        input.txtTitle->setText(title);
        input.txtPurpose->setPlainText(purpose);
        input.txtComment->setPlainText(comment);
    }

    // 31 August 2026 is "today" unless a test sets another date, so 2026/08/30 is the nearest
    // start that is too early.
    RecordingClock clock_{QDateTime(QDate(2026, 8, 31), QTime(9, 0))};
    // Declared after clock_ and so destroyed before it, since the scope refers to that clock.
    std::unique_ptr<ScopedClock> clockScope_;
};

// The purpose is a convenience: unless the whole text arrives in time, the field stays empty, and
// in no case does a message appear.
TEST_F(NewRequestTest, DefaultPurposeOnlyFromAWholeAnswer) {
    // A text whose characters are cut by the chunks, an error page, a
    // server error and an answer later than 20 seconds.
    const std::string text = "源泉徴収票の作成のため";
    const struct {
        const char* name;
        fake::Fault fault;
        bool late;
        const char* expected;
    } cases[] = {
        {"chunked inside a character",
         [] {
             fake::Fault f;
             // These characters take 3 bytes each in UTF-8, so the first chunk of 4 ends one byte
             // into the second character. Decoding chunk by chunk would spoil the text; it has to
             // be put together first.
             f.slowChunkBytes = 4;
             return f;
         }(),
         false, "源泉徴収票の作成のため"},
        {"404 page",
         [] {
             fake::Fault f;
             f.status = 404;
             // A readable page that arrives complete, so the status has to decide and not the
             // body. It must not end up in the purpose field.
             f.body = "<html><body>Not Found</body></html>";
             return f;
         }(),
         false, ""},
        {"server error",
         [] {
             fake::Fault f;
             f.status = 500;
             f.body = "Internal Server Error";
             return f;
         }(),
         false, ""},
        {"after the limit", fake::Fault{}, true, ""},
    };
    setPurposeFile(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault keeps this address while it holds the answer back, so the flag has to live
        // until the answer has gone out.
        std::atomic<bool> release{false};
        fake::Fault fault = c.fault;
        if (c.late) {
            fault.stallBeforeHeaders = std::chrono::milliseconds(1);
            fault.holdUntil = &release;
        }
        // Set before the screen is shown, because showing it starts the download.
        svc().injectFault(kPurposePattern, 1, fault);
        // Not openInput(), which waits for the download to end. In the late case that takes the
        // clock step below, so the call would time out.
        auto input = makeWindow<NewInput>();
        input->showSelf();
        if (c.late) {
            ASSERT_TRUE(input->isPurposeLoading());
            ASSERT_NE(input->purposeTimer(), nullptr);
            EXPECT_EQ(input->purposeTimer()->interval(), NewInput::kPurposeTimeoutMs);
            // 20 seconds pass without an answer: the screen stops waiting and
            // what comes later is not taken.
            clock_.advance(NewInput::kPurposeTimeoutMs);
            EXPECT_FALSE(input->isPurposeLoading());
            release = true;
            // Waits until the late answer has really arrived. Without this the text could be
            // checked before the answer had a chance to overwrite it.
            EXPECT_TRUE(test::spinUntil([&] { return input->purposeAnswers() == 1; }));
        }
        waitPurpose(*input);
        EXPECT_EQ(input->txtPurpose->toPlainText().toStdString(), c.expected);
        EXPECT_EQ(prompter.count(), 0);
        finish(input);
        svc().clearFaults();
    }
    // Exactly one try each: no retries of the default purpose.
    EXPECT_EQ(requestsMatching(kPurposePattern).size(), std::size(cases));
}

// One sequence of removals that passes the borders between pages and ends without a target,
// followed by both layouts and the Next button.
TEST_F(NewRequestTest, LayoutsAndPagesOfTargets) {
    auto input = openInput();
    EXPECT_EQ(input->txtPurpose->toPlainText().toStdString(), kPurpose);
    EXPECT_FALSE(input->hasListLayout());
    // The default purpose is there, but title and targets are missing.
    EXPECT_FALSE(input->btnNext->isEnabled());
    input->txtTitle->setText(QStringLiteral("2026年度 個人番号の収集"));
    // Title and purpose, but no target yet.
    EXPECT_FALSE(input->btnNext->isEnabled());
    render(input->window(), "QVDZARP0120Window-short");
    finish(input);

    // 250 from the employee list: 100, 100, 50.
    input = openInput(entries(250));
    // Belongs to this input, so the reference is good until finish(input).
    const RequestTargetTable& table = input->targetTable();
    EXPECT_TRUE(input->hasListLayout());
    EXPECT_EQ(table.lastPage(), 3);
    EXPECT_EQ(table.model->count(), 100);
    input->txtTitle->setText(QStringLiteral("2026年度 個人番号の収集"));
    EXPECT_TRUE(input->btnNext->isEnabled());
    render(input->window(), "QVDZARP0120Window-list");
    // A row of page 1 removed: page 2's first entry moves up.
    input->btnDeleteData_Click(5);
    // Page 1 held C20000 to C20099. With one of them gone, C20100 fills its last place.
    EXPECT_EQ(table.targets().page(1).back().controlNumber, "C20100");
    // 249 targets are left: 100, 100 and 49.
    EXPECT_EQ(table.targets().page(3).size(), 49u);
    // Down to 201, then the only entry of page 3 removed: back to page 2.
    while (table.targets().size() > 201) input->btnDeleteData_Click(0);
    // The removals kept the list on page 1. 201 targets make pages of 100, 100 and 1, so Last
    // leads to page 3 with a single row.
    input->btnPagingLast_Click();
    EXPECT_EQ(table.currentPage(), 3);
    EXPECT_EQ(table.model->count(), 1);
    // The row number counts within the page shown: 0 is here the 201st target, not the first of
    // all.
    input->btnDeleteData_Click(0);
    EXPECT_EQ(table.currentPage(), 2);
    EXPECT_EQ(table.lastPage(), 2);
    // Every target removed: the short layout, Next disabled.
    while (!table.targets().empty()) input->btnDeleteData_Click(0);
    // From page 2 the removals empty that page first and then fall back to page 1, which stays the
    // current page even with no targets.
    EXPECT_EQ(table.currentPage(), 1);
    EXPECT_FALSE(input->hasListLayout());
    // Title and purpose are still filled in, so the missing targets alone disable Next.
    EXPECT_FALSE(input->btnNext->isEnabled());
    finish(input);
}

TEST_F(NewRequestTest, AFamilyRowStandsForItsEmployeeOnItsOwnPage) {
    // 99 employees, then an employee whose family row follows at number 100:
    // the row opens page 2, which does not hold its control number yet.
    MyNumberTargetEntries list = entries(100);
    // A copy of the last employee, so both share the control number C20099; the family id tells
    // them apart.
    MyNumberTargetEntry family = list.back();
    family.familyId = "F1";
    family.name = "家族 1";
    family.number = 100;
    list.push_back(family);
    auto input = openInput(list);
    // The shared control number does not make the family row a duplicate here, because its twin is
    // on page 1.
    ASSERT_EQ(input->targetTable().targets().size(), 101u);
    EXPECT_EQ(input->targetTable().lastPage(), 2);
    EXPECT_EQ(input->targetTable().targets().page(2).front().familyId, "F1");
    finish(input);
}

// The period: both dates start at today and Next confirms what the lists
// show; Back brings the form back as it was, the wheel over the lists
// scrolls the form without turning a date, and Next goes on again. With a
// list of targets the period and the comment show without scrolling.
TEST_F(NewRequestTest, ThePeriodAsShownAndAfterBack) {
    using P = request_period::DateParts;
    const struct {
        const char* name;
        QDate today;
        // std::nullopt leaves the boxes as the form filled them.
        std::optional<P> start, end;  // chosen; none: as the form starts
        const char* shownStart;
        const char* shownEnd;
    } cases[] = {
        {"as it starts", QDate(2026, 12, 15), std::nullopt, std::nullopt, "2026/12/15", "2026/12/15"},
        {"as it starts on the last day of a year", QDate(2026, 12, 31), std::nullopt, std::nullopt, "2026/12/31",
         "2026/12/31"},
        {"a month into the next year", QDate(2026, 12, 15), P{"2026", "12", "20"}, P{"2027", "01", "19"}, "2026/12/20",
         "2027/01/19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Before openInput(), because the form takes its starting dates from the day it is opened.
        clock_.setNow(QDateTime(c.today, QTime(9, 0)));
        prompter.clear();
        // 150 targets give the list layout, in which the form has the least room.
        auto input = openInput(entries(150));
        fill(*input, QStringLiteral("2026年度 個人番号の収集"), QStringLiteral("年末調整のため"));
        if (c.start) {
            request_input::selectDate(
                {input->cmbMyNumberDateFromYear, input->cmbMyNumberDateFromMonth, input->cmbMyNumberDateFromDay},
                *c.start);
        }
        if (c.end) {
            request_input::selectDate(
                {input->cmbMyNumberDateToYear, input->cmbMyNumberDateToMonth, input->cmbMyNumberDateToDay}, *c.end);
        }
        EXPECT_EQ(input->startParts().text(), c.shownStart);
        EXPECT_EQ(input->endParts().text(), c.shownEnd);
        QWidget* viewport = input->scrInputView->viewport();
        for (QWidget* shown :
             {static_cast<QWidget*>(input->cmbMyNumberDateToDay), static_cast<QWidget*>(input->txtComment)}) {
            // The field's rectangle in the coordinates of the scroll area's visible part. Lying
            // wholly inside it means that nobody has to scroll to see the field.
            const QRect inForm(shown->mapTo(viewport, QPoint(0, 0)), shown->size());
            EXPECT_TRUE(viewport->rect().contains(inForm)) << shown->metaObject()->className();
        }
        if (c.start == std::nullopt) render(input->window(), "QVDZARP0120Window-period");

        // The second round starts from the form as Back and the wheel left it, so a date changed
        // on the way would show up on the confirmation.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first Next" : "Next after Back");
            input->btnNext_Click();
            EXPECT_EQ(prompter.count(), 0);
            // The real confirmation screen, not a recorded one. The cast gives null when the input
            // is still in front, for instance because a check refused the dates.
            auto* confirm = dynamic_cast<QVDZARP0121WindowController*>(input->visibleWindowController());
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->lblStartDate->text().toStdString(), c.shownStart);
            EXPECT_EQ(confirm->lblEndDate->text().toStdString(), c.shownEnd);
            confirm->btnBack_Click();
            ASSERT_TRUE(input->isVisible());
            // The reader scrolls down to the period with the wheel.
            for (QComboBox* box :
                 {input->cmbMyNumberDateFromYear, input->cmbMyNumberDateFromMonth, input->cmbMyNumberDateFromDay,
                  input->cmbMyNumberDateToYear, input->cmbMyNumberDateToMonth, input->cmbMyNumberDateToDay}) {
                // The event needs the position both within the box and on the screen.
                const QPoint middle = box->rect().center();
                // One notch downwards, in Qt's units of 120. A QComboBox normally changes its
                // entry on this even when closed, which here would silently turn a date.
                QWheelEvent wheel(middle, box->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                // Delivered directly and handled before the call returns, so the dates can be
                // compared right after the loop.
                QApplication::sendEvent(box, &wheel);
            }
            EXPECT_EQ(input->startParts().text(), c.shownStart);
            EXPECT_EQ(input->endParts().text(), c.shownEnd);
        }
        finish(input);
    }
}

TEST_F(NewRequestTest, ASecondSelectionIsMerged) {
    // Leaves just the five employees added next, so row n of the selection is control number
    // C10001 + n.
    svc().withState([](fake::ServiceState& s) {
        s.myNumber.employees.clear();
        s.myNumber.employeeOrder.clear();
        return 0;
    });
    addEmployees(5);
    auto input = openInput();
    // Opens the selection, ticks the rows and takes them over. A failed ASSERT leaves the lambda
    // only, not the test.
    auto choose = [&](std::vector<int> rows) {
        input->btnTargetSelect_Click();
        auto* selection = dynamic_cast<QVDZARP0250WindowController*>(input->visibleWindowController());
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->getTransitionFormId(), mynumber::kFormNewRequest);
        // The rows exist only once the list has loaded; ticking earlier would find nothing.
        EXPECT_TRUE(test::spinUntil([&] { return !selection->isMyNumberTargetListBusy(); }));
        for (int row : rows) selection->btnSelectCheck_Click(row, true);
        selection->btnFrom_ZARP0120_Click();
        EXPECT_TRUE(input->isVisible());
    };
    choose({1, 3});
    EXPECT_EQ(controlNumbers(*input), (std::vector<std::string>{"C10002", "C10004"}));
    EXPECT_TRUE(input->hasListLayout());
    // Already listed ones are not added again; new ones follow in the
    // selection's order.
    choose({4, 0, 3});
    // Rows 4, 0 and 3 are C10005, C10001 and C10004. The last is already listed. The other two
    // follow in the order of the rows, C10001 before C10005, not in the order of ticking.
    EXPECT_EQ(controlNumbers(*input), (std::vector<std::string>{"C10002", "C10004", "C10001", "C10005"}));
    // Back from the selection changes nothing.
    input->btnTargetSelect_Click();
    auto* selection = dynamic_cast<QVDZARP0250WindowController*>(input->visibleWindowController());
    ASSERT_NE(selection, nullptr);
    // Waits for the load so that Back leaves a filled selection and not a running request.
    EXPECT_TRUE(test::spinUntil([&] { return !selection->isMyNumberTargetListBusy(); }));
    selection->btnBack_Click();
    EXPECT_EQ(input->targetTable().targets().size(), 4u);
    finish(input);
}

TEST_F(NewRequestTest, ChecksInTheirOrder) {
    // One character past the limit of 50; longPurpose is likewise one past 1000. The last case has
    // a comment of exactly 200, which passes.
    const QString longTitle(51, QLatin1Char('t'));
    const QString longPurpose(1001, QLatin1Char('p'));
    const struct {
        const char* name;
        QString title, purpose, comment;
        // Parts with an empty year leave the form's own dates, which are today and valid. The
        // month is counted by date: from 2026/09/01 an end on 10/01 passes and 10/02 is refused.
        request_period::DateParts start, end;
        // nullptr marks the case that passes all checks and goes on to the confirmation.
        const char* message;
    } cases[] = {
        {"long title and purpose: the purpose first",
         longTitle,
         longPurpose,
         {},
         {},
         {},
         "利用の目的は1000文字以内で入力してください。(MEPCP102)"},
        {"then the title",
         longTitle,
         QStringLiteral("目的"),
         {},
         {},
         {},
         "タイトルは50文字以内で入力してください。(MEPCP102)"},
        {"a comma in the purpose",
         QStringLiteral("t"),
         QStringLiteral("源泉徴収,年末調整"),
         {},
         {},
         {},
         "利用の目的に「\"」「,」は使えません。(MEPCP101)"},
        {"a quote in the comment",
         QStringLiteral("t"),
         QStringLiteral("目的"),
         QStringLiteral("\"至急\""),
         {},
         {},
         "コメントに「\"」「,」は使えません。(MEPCP101)"},
        {"a comment of 201",
         QStringLiteral("t"),
         QStringLiteral("目的"),
         QString(201, QLatin1Char('c')),
         {},
         {},
         "コメントは200文字以内で入力してください。(MEPCP102)"},
        {"blanks only",
         QStringLiteral("  \t "),
         QStringLiteral("目的"),
         {},
         {},
         {},
         "タイトルを正しく入力してください。(MEPCP109)"},
        {"a start yesterday",
         QStringLiteral("t"),
         QStringLiteral("目的"),
         {},
         {"2026", "08", "30"},
         {},
         "開始日は本日以降を指定してください。(MEPCP110)"},
        {"an end a day past a month",
         QStringLiteral("t"),
         QStringLiteral("目的"),
         {},
         {"2026", "09", "01"},
         {"2026", "10", "02"},
         "終了日は開始日より1ヶ月以内で選択してください。(MEPCP111)"},
        {"31 September",
         QStringLiteral("t"),
         QStringLiteral("目的"),
         {},
         {"2026", "09", "01"},
         {"2026", "09", "31"},
         "終了日を正しく入力してください。(MEPCP109)"},
        {"everything right",
         QStringLiteral(" 年末調整 "),
         QStringLiteral("目的"),
         QString(200, QLatin1Char('c')),
         {"2026", "09", "01"},
         {"2026", "10", "01"},
         nullptr},
    };
    // Recorded instead of opened for real, as this test is about whether the input lets go, not
    // about what the confirmation shows.
    test::RecordingMyNumberScreens children({S::ZARP0121});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Three targets, so that a missing target is not what holds a case back.
        auto input = openInput(entries(3));
        fill(*input, c.title, c.purpose, c.comment);
        if (!c.start.year.empty()) {
            request_input::selectDate(
                {input->cmbMyNumberDateFromYear, input->cmbMyNumberDateFromMonth, input->cmbMyNumberDateFromDay},
                c.start);
        }
        if (!c.end.year.empty()) {
            request_input::selectDate(
                {input->cmbMyNumberDateToYear, input->cmbMyNumberDateToMonth, input->cmbMyNumberDateToDay}, c.end);
        }
        // Calls the handler directly, so the checks run whatever state the button is in, for
        // example with a title of blanks.
        input->btnNext_Click();
        if (c.message == nullptr) {
            EXPECT_EQ(prompter.count(), 0);
            EXPECT_NE(children.screen(S::ZARP0121), nullptr);
            // The title was trimmed before it went on.
            EXPECT_EQ(input->txtTitle->text(), QStringLiteral("年末調整"));
        } else {
            // Exactly one message: the first failing check ends the run. The first case breaks two
            // rules and still reports just the purpose.
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text.toStdString(), c.message);
            EXPECT_TRUE(input->isVisible());
        }
        finish(input);
    }
}

// Leaving would lose the input, so Back asks, and the answer decides. The answer is set before the
// click, because the prompt is answered within it.
TEST_F(NewRequestTest, BackAsksFirst) {
    auto input = openInput(entries(2));
    prompter.answerNext(false);
    input->btnBack_Click();
    EXPECT_EQ(prompter.last().text.toStdString(),
              "画面を移動すると入力／編集した情報がクリアされます。\nよろしいですか？(MWPCP119)");
    // Refusing keeps the screen open, so the second Back below runs on the same input.
    EXPECT_FALSE(input->isClosed());
    prompter.answerNext(true);
    input->btnBack_Click();
    EXPECT_TRUE(input->isClosed());
    // The form given as the origin in openInput(), the employee list because targets were handed
    // over.
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(closedParent_);
    finish(input);
}

}  // namespace
}  // namespace tenmori
