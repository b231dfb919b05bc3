// Escape in the administrator's MyNumber forms steps back one screen, as
// their 戻る does: from the employee edit form with a field changed (after
// the question whether to leave it), from the delete confirmation of an
// employee, from a new collection request with a title typed, and from the
// request list (which also draws 管理メニューへ, two screens back), while
// its list loads and once loaded. The screen it came from is shown again,
// nothing more closes, nothing is stored or deleted.
#include <atomic>

#include "core/Messages.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/employees/QVDZARP0080WindowController.h"
#include "mynumber/requests/QVDZARP0090WindowController.h"
#include "mynumber/requests/QVDZARP0100WindowController.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"

namespace tenmori::day {

namespace {

// Used for both the edit and the delete confirmation. That works because Escape is expected to
// leave the employee stored and in the list.
constexpr const char* kEmployee = "A0003";

// The size is turned into an int so that it can be kept and compared as a plain count before and
// after the delete confirmation.
int employeesStored() {
    return test::ServiceFixture::svc().withState(
        [](fake::ServiceState& s) { return static_cast<int>(s.myNumber.employees.size()); });
}

// Gives "(none)" for an unknown control number, so comparing with an address noted earlier also
// fails when the employee has gone.
std::string addressOf(const char* controlNumber) {
    return test::ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        for (const auto& [id, e] : s.myNumber.employees) {
            if (e.controlNumber == controlNumber) return e.address;
        }
        return std::string("(none)");
    });
}

// Escape where the form has put the keyboard.
void pressEscape(QVDWindowController& screen) {
    // The key goes to the widget holding the focus, as a real key press would, and from there up
    // through its parents if it is not handled. focusWidget() is null when nothing in the window
    // has had the focus, and then the window itself gets the key.
    QWidget* keyboard = screen.window()->focusWidget();
    QTest::keyClick(keyboard != nullptr ? keyboard : screen.window(), Qt::Key_Escape);
}

}  // namespace

// One client walks through the screens in turn, and each block starts where the one before ended:
// on the employee list for the first two, on the request menu for the loop at the end. The order
// of the blocks therefore matters, and so does the running prompt count, which goes from 0 to 2 in
// the edit form and to 3 in the new request.
TEST_F(WorkingDay, EscapeInTheMyNumberFormsStepsBackOneScreen) {
    setUpEarlier();
    // A fatal assertion inside a called function returns from that function only, so the test has
    // to stop itself here.
    if (HasFatalFailure()) return;
    auto client = std::make_unique<Client>();
    client->typeAndLogIn();
    ASSERT_TRUE(client->waitForBrowser()) << requestLog();
    client->readNotices({});
    QVDFolderListWindowController* browser = client->browser();
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    auto* list = openEmployeeList(*menu);
    ASSERT_NE(list, nullptr);
    // Count, address and row are noted before the first Escape. The row number stays usable in
    // both employee blocks as long as nothing is stored or deleted.
    const int employees = employeesStored();
    const std::string address = addressOf(kEmployee);
    const int row = employeeRow(list->model(), kEmployee);
    ASSERT_GE(row, 0);
    // Starts the count at zero, so the numbers expected below are totals for this test and not
    // differences.
    prompter.clear();
    // Only the screen Escape was pressed in went; the chain up to the
    // browser stands.
    const auto chainStands = [&] {
        EXPECT_EQ(browser->childScreen(browser::GroupAScreen::ZARP0030), menu);
        EXPECT_FALSE(menu->isClosed());
        // The MyNumber screens do not appear in this list, so the expected value is the same at
        // every step.
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
    };

    {
        SCOPED_TRACE("the edit form with a field changed");
        list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kEditTop + 5);
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        auto* input = dynamic_cast<QVDZARP0070WindowController*>(list->visibleWindowController());
        ASSERT_NE(input, nullptr);
        // Holds the form after the list has let go of it; without this, input would dangle when
        // isClosed() is read below. The later blocks keep their screens for the same reason.
        const std::shared_ptr<QVDWindowController> kept = input->shared_from_this();
        ASSERT_TRUE(waitFor([&] { return input->isRecordShown() && input->btnNext->isEnabled(); })) << requestLog();
        // Puts the focus in the field, which is where pressEscape sends the key.
        input->txtAddress->setFocus();
        // Makes the form differ from the stored record, which is what brings up the question on
        // leaving.
        input->txtAddress->insert(QStringLiteral("1-1"));
        // Asked first, as 戻る asks; "いいえ" keeps the form and its entries.
        prompter.answerNext(false);
        pressEscape(*input);
        test::settleEvents();
        // An ASSERT, because the next line reads the last prompt and needs one to exist.
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(getErrorMessage(kAskLeaveInput)));
        EXPECT_FALSE(input->isClosed());
        EXPECT_TRUE(input->isVisible());
        // The typed ending is still there, so refusing keeps the entries as well as the form.
        EXPECT_TRUE(input->txtAddress->text().endsWith(QStringLiteral("1-1")));
        // The same key again, this time answered with yes: the second prompt, and the form goes.
        prompter.answerNext(true);
        pressEscape(*input);
        ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); }));
        EXPECT_EQ(prompter.count(), 2);
        EXPECT_TRUE(input->isClosed());
        EXPECT_EQ(list->visibleWindowController(), nullptr);
        EXPECT_EQ(addressOf(kEmployee), address);
        chainStands();
    }
    {
        SCOPED_TRACE("the delete confirmation");
        list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kDeleteTop + 5);
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        auto* confirmation = dynamic_cast<QVDZARP0080WindowController*>(list->visibleWindowController());
        ASSERT_NE(confirmation, nullptr);
        const std::shared_ptr<QVDWindowController> kept = confirmation->shared_from_this();
        ASSERT_TRUE(waitFor([&] { return confirmation->isRecordShown() && !confirmation->isBusy(); })) << requestLog();
        test::settleEvents();
        // No answer is prepared here because no question is expected: nothing was entered, and the
        // prompt count below stays at 2.
        pressEscape(*confirmation);
        ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); }));
        EXPECT_TRUE(confirmation->isClosed());
        EXPECT_EQ(list->visibleWindowController(), nullptr);
        // The count shows that no employee was removed, and the row lookup after it that this one
        // is still listed.
        EXPECT_EQ(employeesStored(), employees);
        EXPECT_GE(employeeRow(list->model(), kEmployee), 0);
        EXPECT_EQ(prompter.count(), 2);
        chainStands();
    }
    {
        SCOPED_TRACE("a new collection request with a title typed");
        // Moves from the employee list back to the menu, then down two levels: request menu, then
        // the new request.
        QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
        QTest::mouseClick(menu->btnFrom_ZARP0090, Qt::LeftButton);
        auto* requestMenu = dynamic_cast<QVDZARP0090WindowController*>(menu->zarp0090Window());
        ASSERT_NE(requestMenu, nullptr);
        ASSERT_TRUE(waitFor([&] { return requestMenu->isVisible(); }));
        QTest::mouseClick(requestMenu->btnFrom_ZARP0120, Qt::LeftButton);
        auto* input = dynamic_cast<QVDZARP0120WindowController*>(requestMenu->zarp0120Window());
        ASSERT_NE(input, nullptr);
        const std::shared_ptr<QVDWindowController> kept = input->shared_from_this();
        // The form loads its purposes after it is shown, so typing waits until that is over.
        ASSERT_TRUE(waitFor([&] { return input->isVisible() && !input->isPurposeLoading(); })) << requestLog();
        test::settleEvents();
        // Noted before the title is typed, so that one POST more after Escape would show as a
        // stored request.
        const int requests = requestsTo("POST", ".*/mynumber/request.*");
        input->txtTitle->setFocus();
        typeText(input->txtTitle, QStringLiteral("nenmatsu"));
        // The answer has to be waiting before the key is pressed, since the question comes up
        // while Escape is being handled.
        prompter.answerNext(true);
        pressEscape(*input);
        ASSERT_TRUE(waitFor([&] { return requestMenu->isVisible(); }));
        // Two from the edit form plus this one.
        EXPECT_EQ(prompter.count(), 3);
        EXPECT_TRUE(input->isClosed());
        EXPECT_EQ(requestMenu->zarp0120Window(), nullptr);
        EXPECT_FALSE(requestMenu->isClosed());
        // The menu above the request menu stays hidden, which shows that Escape went back one
        // screen and not two.
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(requestsTo("POST", ".*/mynumber/request.*"), requests);
        chainStands();
    }
    // The loaded case runs first, without a fault. The second round holds the list's answer back,
    // so Escape meets the screen while it is still loading. Both rounds need the request menu on
    // screen, which the block above and the first round leave there.
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "the request list, loaded" : "the request list, its list loading");
        auto* requestMenu = dynamic_cast<QVDZARP0090WindowController*>(menu->zarp0090Window());
        ASSERT_NE(requestMenu, nullptr);
        ASSERT_TRUE(requestMenu->isVisible());
        const std::shared_ptr<QVDWindowController> menuKept = requestMenu->shared_from_this();
        // The stand-in may look at the flag once more after this test.
        static std::atomic<bool> release;
        // The first round ends with the flag set, so it has to be lowered again before the second
        // can hold anything.
        release.store(false);
        if (!loaded) {
            fake::Fault hold;
            hold.holdUntil = &release;
            svc().injectFault(".*/mynumber/request/list", 1, hold);
        }
        // The second round waits for a request beyond this count; without it, the request made in
        // the first round would already satisfy the wait.
        const int listed = requestsTo("GET", ".*/mynumber/request/list");
        QTest::mouseClick(requestMenu->btnFrom_ZARP0100, Qt::LeftButton);
        auto* requestList = dynamic_cast<QVDZARP0100WindowController*>(requestMenu->zarp0100Window());
        ASSERT_NE(requestList, nullptr);
        const std::shared_ptr<QVDWindowController> kept = requestList->shared_from_this();
        if (loaded) {
            ASSERT_TRUE(waitFor([&] { return requestList->isVisible() && !requestList->isMyNumberRequestListBusy(); }))
                << requestLog();
            test::settleEvents();
            // The two rounds differ in this: no processing screen once the list is loaded, and one
            // on show while the answer is held.
            ASSERT_FALSE(requestList->isVisibleDispProcessingScreen());
        } else {
            ASSERT_TRUE(waitFor([&] { return requestsTo("GET", ".*/mynumber/request/list") > listed; }));
            ASSERT_TRUE(requestList->isVisibleDispProcessingScreen());
        }
        pressEscape(*requestList);
        // Set after the key press, so the list is still loading when Escape arrives. In the loaded
        // round nothing waits for the flag.
        release.store(true);
        ASSERT_TRUE(waitFor([&] { return requestMenu->isVisible() && requestMenu->zarp0100Window() == nullptr; }));
        EXPECT_TRUE(requestList->isClosed());
        EXPECT_FALSE(requestMenu->isClosed());
        // 管理メニューへ would have brought this menu up; it stays hidden because Escape goes only as far
        // as the request menu.
        EXPECT_FALSE(menu->isVisible());
        // Still 3: the list has no entries to lose, so it is left without a question.
        EXPECT_EQ(prompter.count(), 3);
        chainStands();
    }
}

}  // namespace tenmori::day
