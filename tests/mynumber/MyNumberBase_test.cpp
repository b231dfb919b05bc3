// What every MyNumber screen shares: the paging helpers and the paging bar,
// the closed-handler rule, the screen table, the notice object and the
// individual numbers kept in SecretText.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/ResultCodes.h"
#include "core/SecretText.h"
#include "mynumber/ClosedRule.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "mynumber/employees/MyNumberSecrets.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

TEST(MyNumberPaging, LastPageForPagesOf100And1000) {
    // The edges matter here: 100 records by 100 still fit on page 1, 101 need page 2, and 2500 by
    // 1000 round up to 3. No records, a negative total and a page size of 0 give page 1 as well,
    // so the bar has a valid last page and nothing is divided by zero.
    const struct {
        int64_t total;
        int64_t pageSize;
        int64_t lastPage;
    } cases[] = {
        {0, 100, 1},    {1, 100, 1},    {100, 100, 1},   {101, 100, 2},   {2500, 100, 25}, {0, 1000, 1},  {1, 1000, 1},
        {100, 1000, 1}, {101, 1000, 1}, {2500, 1000, 3}, {1000, 1000, 1}, {1001, 1000, 2}, {-5, 1000, 1}, {50, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(lastPageFor(c.total, c.pageSize), c.lastPage) << c.total << "/" << c.pageSize;
}

TEST(MyNumberPaging, ButtonsFollowThePage) {
    // First and Back go together, as do Next and Last: page 1 of 3 allows only the way forward,
    // page 3 of 3 only the way back, and a single page neither.
    const struct {
        int64_t current, last;
        bool first, back, next, lastButton;
    } cases[] = {
        {1, 1, false, false, false, false},
        {1, 3, false, false, true, true},
        {2, 3, true, true, true, true},
        {3, 3, true, true, false, false},
    };
    for (const auto& c : cases) {
        const PagingBar bar = pagingBarFor(c.current, c.last);
        EXPECT_EQ(bar.firstEnabled, c.first) << c.current << "/" << c.last;
        EXPECT_EQ(bar.backEnabled, c.back) << c.current << "/" << c.last;
        EXPECT_EQ(bar.nextEnabled, c.next) << c.current << "/" << c.last;
        EXPECT_EQ(bar.lastEnabled, c.lastButton) << c.current << "/" << c.last;
    }
}

// The fixture is needed for its recording prompter, which takes the refusal of a bad page number
// so that the test can read its code.
class PagingControlsTest : public test::MyNumberFixture {};

// The bar on page 2 of 3: typed pages, 1142 with the page put back, the
// field's four characters, and the buttons asking for their pages.
TEST_F(PagingControlsTest, TypedPagesAndButtons) {
    QVDPagingControls bar;
    std::vector<int64_t> asked;
    std::vector<bool> typed;
    // The flag tells the two sources apart: true for a page typed into the field, false for one
    // asked by a button.
    bar.setPageHandler([&](int64_t page, bool byField) {
        asked.push_back(page);
        typed.push_back(byField);
    });
    // The handler only records and does not call setPages again, so the bar stays on page 2 of 3
    // for all the cases and clicks up to the last setPages.
    bar.setPages(2, 3);
    EXPECT_EQ(bar.lblLastPage->text(), "/ 3");
    EXPECT_TRUE(bar.btnPagingFirst->isEnabled());
    EXPECT_TRUE(bar.btnPagingLast->isEnabled());

    // Page 2 is the current one, so typing "2" is accepted but asks nothing, while "01" is read as
    // 1 and asks for page 1. "4" lies beyond the last page 3 and is refused just like text that is
    // no number.
    const struct {
        const char* typed;
        bool error;     // 1142, and "2" put back
        int64_t asked;  // 0: nothing asked
    } cases[] = {
        {"0", true, 0},  {"4", true, 0},  {"2a", true, 0}, {"", false, 0},
        {"-1", true, 0}, {"2", false, 0}, {"3", false, 3}, {"01", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        asked.clear();
        bar.txtCurrentPage->setText(QString::fromUtf8(c.typed));
        // Called by hand, because setting the text from code does not end the editing of a line
        // edit.
        bar.controlTextDidEndEditing();
        EXPECT_EQ(prompter.codes(), c.error ? std::vector<int>{kErrPageNumber} : std::vector<int>{});
        // A refused page puts "2" back; anything else stays as typed.
        EXPECT_EQ(bar.txtCurrentPage->text(), c.error ? QStringLiteral("2") : QString::fromUtf8(c.typed));
        EXPECT_EQ(asked, c.asked == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.asked});
        if (c.asked != 0) {
            EXPECT_EQ(typed, std::vector<bool>{true});
        }
        // Cleared at the end of a case, not at its start: the button check below empties only the
        // asked pages, and the entry of the last case, "01", would otherwise be counted there.
        typed.clear();
    }

    // A fifth character does not go in.
    bar.txtCurrentPage->clear();
    QTest::keyClicks(bar.txtCurrentPage, "12345");
    EXPECT_EQ(bar.txtCurrentPage->text(), "1234");

    asked.clear();
    bar.btnPagingFirst_Click();
    bar.btnPagingBack_Click();
    bar.btnPagingNext_Click();
    bar.btnPagingLast_Click();
    // The buttons count from page 2 as last set, not from the "1234" left in the field: First and
    // Back both lead to 1, Next and Last both to 3.
    EXPECT_EQ(asked, (std::vector<int64_t>{1, 1, 3, 3}));
    EXPECT_EQ(typed, (std::vector<bool>{false, false, false, false}));

    bar.setPages(1, 1);
    EXPECT_FALSE(bar.btnPagingFirst->isEnabled());
    EXPECT_FALSE(bar.btnPagingBack->isEnabled());
    EXPECT_FALSE(bar.btnPagingNext->isEnabled());
    EXPECT_FALSE(bar.btnPagingLast->isEnabled());
}

// The typed page is taken when the field's editing ends, however it ends
// (Return, Tab, a click on another control); an empty field stays empty and
// asks nothing. A click on a paging button does not end the editing, so it
// asks for the button's page only.
TEST_F(PagingControlsTest, ThePageFieldActsWhenItsEditingEnds) {
    std::vector<int64_t> asked;  // outlives the window, whose closing may end the editing
    QWidget window;
    window.resize(400, 100);
    auto* bar = new QVDPagingControls(&window);
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->setGeometry(0, 50, 200, 24);
    bar->setPageHandler([&](int64_t page, bool) { asked.push_back(page); });
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Keyboard focus needs an active window. Without it the field would not gain the focus, and
    // leaving it would not end its editing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    QLineEdit* field = bar->txtCurrentPage;

    enum class Leave { Return, Tab, ClickElsewhere };
    const struct {
        const char* typed;
        int64_t asked;  // 0: nothing asked
        bool error;     // 1142 with "2" put back
    } inputs[] = {{"3", 3, false}, {"", 0, false}, {"0", 0, true}, {"3a", 0, true}, {"2", 0, false}};
    for (const Leave leave : {Leave::Return, Leave::Tab, Leave::ClickElsewhere}) {
        for (const auto& c : inputs) {
            SCOPED_TRACE(std::string(c.typed) + " left by " + std::to_string(static_cast<int>(leave)));
            // Puts each of the 15 combinations back on page 2 of 3, whatever the one before left
            // in the field.
            bar->setPages(2, 3);
            field->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(field->hasFocus());
            field->selectAll();
            // Needed for the empty input: typing "" sends no key, so only this key press removes
            // the old page number.
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, c.typed);
            // Cleared right before the field is left, so that only what the end of the editing
            // causes is compared.
            prompter.clear();
            asked.clear();
            switch (leave) {
                case Leave::Return:
                    // Return ends the editing without moving the focus, so no focus is checked
                    // here, unlike in the two other ways.
                    QTest::keyClick(field, Qt::Key_Return);
                    break;
                case Leave::Tab:
                    QTest::keyClick(field, Qt::Key_Tab);
                    EXPECT_FALSE(field->hasFocus());
                    break;
                case Leave::ClickElsewhere:
                    QTest::mouseClick(elsewhere, Qt::LeftButton);
                    EXPECT_TRUE(elsewhere->hasFocus());
                    break;
            }
            // Comparing the whole list also shows that a page is asked for once and not again by a
            // second end of the same editing.
            EXPECT_EQ(asked, c.asked == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.asked});
            EXPECT_EQ(prompter.codes(), c.error ? std::vector<int>{kErrPageNumber} : std::vector<int>{});
            EXPECT_EQ(field->text(), c.error ? QStringLiteral("2") : QString::fromUtf8(c.typed));
        }
    }

    // "1" typed, then a click on Next: the button's page alone.
    bar->setPages(2, 3);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, "1");
    asked.clear();
    QTest::mouseClick(bar->btnPagingNext, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<int64_t>{3});
    // The reason for the single request: the button does not take the focus, so the typed "1" is
    // still being edited and is not taken.
    EXPECT_TRUE(field->hasFocus());
}

enum class TestAction { OpenOther, Special };

TEST(MyNumberClosedRule, OwnIdShowsOthersTravelUpExceptionsWin) {
    // Pairs of a child's id and the action its closing calls for. They are looked at before the
    // flag and the own id, so 45 gives OpenOther with the flag and without it.
    constexpr ClosedRoute<TestAction> kExceptions[] = {{45, TestAction::OpenOther}, {54, TestAction::Special}};
    const struct {
        int childId;
        bool parentClose;
        ClosedReaction step;
        std::optional<TestAction> action;
    } cases[] = {
        {44, true, ClosedReaction::ShowSelf, std::nullopt},  // the screen's own id
        {44, false, ClosedReaction::ShowSelf, std::nullopt},
        {0, false, ClosedReaction::ShowSelf, std::nullopt},  // closed without the flag
        {47, false, ClosedReaction::ShowSelf, std::nullopt},
        {0, true, ClosedReaction::CloseWithChild, std::nullopt},  // 3219 and the close buttons
        {5, true, ClosedReaction::CloseWithChild, std::nullopt},  // the session ended
        {46, true, ClosedReaction::CloseWithChild, std::nullopt},
        {45, true, ClosedReaction::Exception, TestAction::OpenOther},
        {45, false, ClosedReaction::Exception, TestAction::OpenOther},
        {54, true, ClosedReaction::Exception, TestAction::Special},
    };
    for (const auto& c : cases) {
        // 44 is the screen's own id. Without an exception, that id or a missing flag shows the
        // screen again, and any other id with the flag closes it too: 47 without the flag shows
        // it, 46 with the flag closes it.
        const auto decision = decideClosed<TestAction>(c.childId, c.parentClose, 44, kExceptions);
        EXPECT_EQ(decision.step, c.step) << c.childId << " " << c.parentClose;
        EXPECT_EQ(decision.action, c.action) << c.childId << " " << c.parentClose;
    }
    // A screen no child comes back to by id.
    EXPECT_EQ(decideClosed<TestAction>(0, true, 0, {}).step, ClosedReaction::CloseWithChild);
    // Child id 0 equals the own id 0 here, yet with the flag the screen closes. An own id of 0 is
    // no match, so the flag alone decides.
    EXPECT_EQ(decideClosed<TestAction>(0, false, 0, {}).step, ClosedReaction::ShowSelf);
}

TEST(MyNumberScreenTable, AScreenWithoutFactoryOpensNothing) {
    // A table of the test's own, so that registering and removing screens leaves the shared one
    // untouched.
    MyNumberScreenTable table;
    EXPECT_FALSE(table.has(MyNumberScreen::ZARP0030));
    EXPECT_EQ(table.make(MyNumberScreen::ZARP0030), nullptr);
    registerMyNumberScreens(table);
    EXPECT_TRUE(table.has(MyNumberScreen::ZARP0030));
    EXPECT_NE(table.make(MyNumberScreen::ZARP0280), nullptr);
    table.remove(MyNumberScreen::ZARP0280);
    // Making a removed screen gives null rather than an error, so an opener has to check what it
    // gets.
    EXPECT_EQ(table.make(MyNumberScreen::ZARP0280), nullptr);
}

TEST(MyNumberNoticesTest, OneObjectCarriesTheNotice) {
    // The spy has to be connected before the notice is posted, since a signal is not kept for
    // later listeners.
    QSignalSpy spy(&MyNumberNotices::shared(), &MyNumberNotices::closedCompRegistWindow);
    MyNumberNotices::shared().postClosedCompRegistWindow();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(&MyNumberNotices::shared(), &MyNumberNotices::shared());
}

class MyNumberSecretsTest : public test::MyNumberFixture {};

TEST_F(MyNumberSecretsTest, TheNumberGoesIntoSecretTextOnly) {
    const auto ids = addEmployees(1, 1);
    // addEmployees returns the employees' ids only, so the family member's id is read from the
    // state.
    const std::string familyId =
        svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees.at(ids[0]).families.at(0).familyId; });
    SecretText employee;
    SecretText family;
    EXPECT_EQ(
        fetchMyNumber(&employee, ids[0].c_str(), kMyNumberIdTypeEmployee, &settings_, &client_, sessionId_.c_str()),
        kOk);
    EXPECT_EQ(fetchMyNumber(&family, familyId.c_str(), kMyNumberIdTypeFamily, &settings_, &client_, sessionId_.c_str()),
              kOk);
    // The numbers follow from how the fixture counts: 100000000000 + 1 for the first employee and
    // 200000000000 + 1 for that employee's family member.
    EXPECT_STREQ(employee.get(), "100000000001");
    EXPECT_STREQ(family.get(), "200000000001");

    // A failure leaves the field as it was.
    svc().injectFault("/service/qvd/mynumber/.*", 1, statusFault(409, 130));
    // The fault answers one request with status 409 and service error 130, which comes back as the
    // missing authority.
    EXPECT_EQ(
        fetchMyNumber(&employee, ids[0].c_str(), kMyNumberIdTypeEmployee, &settings_, &client_, sessionId_.c_str()),
        kErrNoMyNumberAuthority);
    EXPECT_STREQ(employee.get(), "100000000001");
    // Read after both the successful and the refused fetch, so neither path may have written a
    // number to the log.
    EXPECT_EQ(logText().find("100000000001"), std::string::npos);
    EXPECT_EQ(logText().find("200000000001"), std::string::npos);
}

}  // namespace
}  // namespace tenmori
