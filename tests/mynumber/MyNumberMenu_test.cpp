// The MyNumber menu: the employee check, its failures, the children it
// opens and how it acts when they close.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using test::RecordingMyNumberScreens;

class MyNumberMenuTest : public test::MyNumberFixture {
protected:
    // A menu opened as the browser opens it, its first check done.
    std::shared_ptr<QVDZARP0030WindowController> openMenu(bool menuStart = true) {
        auto menu = makeWindow<QVDZARP0030WindowController>();
        menu->setBMenuStart(menuStart);
        menu->setAutobackupfolderList(&autoList_);
        menu->setManualbackupfolderList(&manualList_);
        menu->setSyncfolderData(&syncFolder_);
        // The handler holds a plain pointer: a shared one, kept inside the menu itself, would keep
        // the menu alive and finish() would wait for its end in vain.
        menu->setClosedEvent(closedTarget_, [this, raw = menu.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        // Showing the menu is what starts the check, so everything it needs is set before this.
        menu->showSelf();
        waitIdle(*menu);
        return menu;
    }
    // Also passes when no check is running, so it can follow a close that may or may not start
    // one.
    static void waitIdle(const QVDZARP0030WindowController& menu) {
        EXPECT_TRUE(test::spinUntil([&] { return !menu.isMyNumberEmployeeListBusy(); }));
    }
    static size_t listRequests() { return requestsMatching("/service/qvd/mynumber/employee/list").size(); }
    void TearDown() override {
        test::MyNumberFixture::TearDown();
        svc().clearFaults();
    }

    // The menu is given pointers to these three, so they belong to the fixture, and a child can be
    // checked for receiving the very same objects.
    FileList autoList_;
    FileList manualList_;
    FileData syncFolder_;
    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // -1 means the menu has not closed; 0 cannot serve for that, as it is an id the menu really
    // closes with.
    int closedWith_ = -1;
    bool closedParent_ = false;
};

TEST_F(MyNumberMenuTest, TheTotalEnablesTheManagementButtons) {
    const struct {
        int employees;
        bool enabled;
    } cases[] = {{0, false}, {1, true}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.employees);
        // Each case counts on a fresh state: with employees left over from the case before, the 0
        // and 30 in the table would not hold.
        SetUp();
        addEmployees(c.employees);
        auto menu = openMenu();
        EXPECT_EQ(menu->btnFrom_ZARP0050->isEnabled(), c.enabled);
        EXPECT_EQ(menu->btnFrom_ZARP0090->isEnabled(), c.enabled);
        EXPECT_TRUE(menu->btnFrom_ZARP0040->isEnabled());
        EXPECT_FALSE(menu->isClosed());
        EXPECT_TRUE(prompter.codes().empty());

        const auto requests = requestsMatching("/service/qvd/mynumber/employee/list");
        ASSERT_EQ(requests.size(), 1u);
        const QUrlQuery query(QString::fromStdString(requests[0].query));
        // One record is enough even with 30 employees, because the buttons depend only on whether
        // there are any.
        EXPECT_EQ(query.queryItemValue("limit"), "1");
        EXPECT_EQ(query.queryItemValue("offset"), "0");
        for (const char* flag : {"mynumber_disable", "family_mynumber_disable", "list_disable"}) {
            EXPECT_EQ(query.queryItemValue(flag), "1") << flag;
        }
        finish(menu);
    }
}

TEST_F(MyNumberMenuTest, FailuresOfTheCheck) {
    struct Case {
        const char* name;
        int status;
        int serviceError;
        bool forceLogout;
        std::vector<int> shown;
        bool closes;
        // 5 ends the screens above as well, as after maintenance or a lost session; 0 is the plain
        // close, and -1 means the menu stays open.
        int closedWith;
        bool logsOut;
    };
    // After a forced logout the maintenance answer still closes the menu with 5, but without a
    // message. The three 409 refusals close it because this is its first check, while an
    // unspecific failure is only reported.
    const Case cases[] = {
        {"maintenance", 503, -1, false, {kErrMaintenance}, true, 5, false},
        {"maintenance after a forced logout", 503, -1, true, {}, true, 5, false},
        {"terminal key gone", 401, 4, false, {kErrTerminalKeyInvalid}, true, 5, true},
        {"account suspended", 401, 67, false, {kErrAccountSuspended}, true, 5, true},
        {"no MyNumber authority", 409, 130, false, {kErrNoMyNumberAuthority}, true, 0, false},
        {"little free space on opening", 409, 86, false, {kErrFreeSpaceLow}, true, 0, false},
        {"withdrawing on opening", 409, 32, false, {kErrWithdrawing}, true, 0, false},
        {"other failure", 500, -1, false, {9003}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        addEmployees(3);
        // Made anew for each case, so its list starts empty, and it outlives the menu that reports
        // to it.
        test::RecordingAppHook hook;
        // Gives the case of the lost terminal key an id that can be removed.
        settings_.setTerminalAuthId("TERM-1");
        forceLogout_ = c.forceLogout;
        // Without this, the last case, which does not close the menu, would still see the id of an
        // earlier one.
        closedWith_ = -1;
        svc().injectFault("/service/qvd/mynumber/employee/list", 1, statusFault(c.status, c.serviceError));
        auto menu = openMenu();
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_EQ(menu->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (c.closes) {
            EXPECT_TRUE(closedParent_);
        }
        // Three employees exist, but a failed check brings no total, so the buttons stay off.
        EXPECT_FALSE(menu->btnFrom_ZARP0050->isEnabled());
        EXPECT_FALSE(menu->btnFrom_ZARP0090->isEnabled());
        // The logout is counted as a request to the login path. The fixture's own login does not
        // appear here, as the other cases expect none.
        EXPECT_EQ(requestsMatching("/service/qvd/login").size(), c.logsOut ? 1u : 0u);
        // Only 3219 withdraws the authority.
        EXPECT_EQ(hook.authorities, c.serviceError == 130 ? std::vector<char>{'0'} : std::vector<char>{});
        if (c.serviceError == 4) {
            // The terminal id is gone from the settings file too.
            ConnectSettings saved;
            // Loaded anew from the file, since settings_ would only show the copy in memory. The
            // account is chosen after loading and before its terminal id is read.
            ASSERT_EQ(saved.load(), kOk);
            saved.setAccountId(accountId_.c_str());
            EXPECT_EQ(saved.getTerminalAuthId().value_or("?"), "");
        }
        finish(menu);
    }
}

// The refusals that close the menu on its first check leave it open on a
// later one, with the management buttons disabled.
TEST_F(MyNumberMenuTest, RefusalsCloseOnlyOnTheFirstCheck) {
    addEmployees(2);
    RecordingMyNumberScreens children({MyNumberScreen::ZARP0040});
    auto menu = openMenu(true);
    ASSERT_FALSE(menu->isClosed());
    EXPECT_TRUE(menu->btnFrom_ZARP0050->isEnabled());

    menu->btnFrom_ZARP0040_Click();
    auto child = children.screen(MyNumberScreen::ZARP0040);
    ASSERT_NE(child, nullptr);
    // Injected only now, after the first check has passed, so that it meets the check started by
    // the child's return.
    svc().injectFault("/service/qvd/mynumber/employee/list", 1, statusFault(409, 86));
    // The menu's own id brings it back to the front, and showing itself again starts the second
    // check.
    child->finish(true, mynumber::kFormMenu);
    waitIdle(*menu);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrFreeSpaceLow});
    EXPECT_FALSE(menu->isClosed());
    EXPECT_FALSE(menu->btnFrom_ZARP0050->isEnabled());
    EXPECT_FALSE(menu->btnFrom_ZARP0090->isEnabled());
    finish(menu);

    // The same menu opened by another screen than the browser stays open at once.
    prompter.clear();
    svc().injectFault("/service/qvd/mynumber/employee/list", 1, statusFault(409, 86));
    // Here even the first check leaves the menu open: closing on a refusal takes both a first
    // check and a start from the browser.
    auto other = openMenu(false);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrFreeSpaceLow});
    EXPECT_FALSE(other->isClosed());
    finish(other);
}

TEST_F(MyNumberMenuTest, ASecondCheckWhileOneRunsStartsNothing) {
    addEmployees(1);
    std::atomic<bool> release{false};
    fake::Fault hold;
    // The fault keeps a pointer to the flag, and the answer is held until the flag turns true,
    // which gives the test time to call the check again.
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/mynumber/employee/list", 1, hold);
    auto menu = makeWindow<QVDZARP0030WindowController>();
    // openMenu cannot be used here: it waits for the check to end, and the answer is still held.
    menu->showSelf();
    ASSERT_TRUE(menu->isMyNumberEmployeeListBusy());
    menu->asyncMyNumberEmployeeList();
    menu->asyncMyNumberEmployeeList();
    release = true;
    waitIdle(*menu);
    // One request even after the menu is idle again: the two extra calls were dropped, not queued.
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_TRUE(menu->btnFrom_ZARP0050->isEnabled());
    finish(menu);
}

// The children: which child a button opens, what it is handed, and what the
// menu does when each closes with each id.
TEST_F(MyNumberMenuTest, ChildrenAndTheirCloses) {
    using S = MyNumberScreen;
    struct Case {
        const char* name;
        S child;
        int closesWith;
        bool parentClose;
        std::vector<std::string> log;  // after the child was opened
        bool menuShown;                // the menu shows itself (and checks again)
        int menuClosedWith;            // -1: stays open
    };
    // The same id can mean different things by child: 46 from the registration makes the menu open
    // the list, but from the request menu it closes the menu, which passes 46 upwards. When a
    // child leads to another, as 45 from the list does, the menu opens the next one itself and
    // stays hidden, without a new check.
    const Case cases[] = {
        {"registration back", S::ZARP0040, 44, true, {"close:40"}, true, -1},
        {"registration to the list", S::ZARP0040, 46, true, {"close:40", "open:50"}, false, -1},
        {"list to registration", S::ZARP0050, 45, true, {"close:50", "open:40"}, false, -1},
        {"list to the request list", S::ZARP0050, 54, true, {"close:50", "open:90"}, false, -1},
        {"list back", S::ZARP0050, 44, true, {"close:50"}, true, -1},
        {"request menu back", S::ZARP0090, 44, true, {"close:90"}, true, -1},
        {"request menu to the list goes up", S::ZARP0090, 46, true, {"close:90"}, false, 46},
        {"session ended in a child", S::ZARP0050, 5, true, {"close:50"}, false, 5},
        {"authority gone in a child", S::ZARP0090, 0, true, {"close:90"}, false, 0},
        {"closed without the flag", S::ZARP0040, 53, false, {"close:40"}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        addEmployees(1);
        closedWith_ = -1;
        // Has to come after SetUp, which registers the real screens.
        RecordingMyNumberScreens children({S::ZARP0040, S::ZARP0050, S::ZARP0090});
        auto menu = openMenu();
        if (c.child == S::ZARP0040) menu->btnFrom_ZARP0040_Click();
        if (c.child == S::ZARP0050) menu->btnFrom_ZARP0050_Click();
        if (c.child == S::ZARP0090) menu->btnFrom_ZARP0090_Click();
        // The recorder keeps only weak references, so this one holds the child until the case is
        // over.
        auto child = children.screen(c.child);
        ASSERT_NE(child, nullptr);
        EXPECT_FALSE(menu->window()->isVisible());
        if (c.child == S::ZARP0050) {
            EXPECT_EQ(child->autobackupfolderList(), &autoList_);
            EXPECT_EQ(child->manualbackupfolderList(), &manualList_);
            EXPECT_EQ(child->syncfolderData(), &syncFolder_);
        }
        if (c.child == S::ZARP0090) {
            EXPECT_EQ(child->getTransitionFormId(), mynumber::kFormMenu);
        }
        EXPECT_EQ(child->loginData(), &login_);
        // Drops the entry of the opening, so that the expected log begins with the close.
        children.log.clear();
        const size_t checks = listRequests();

        child->finish(c.parentClose, c.closesWith);
        waitIdle(*menu);
        EXPECT_EQ(children.log, c.log);
        EXPECT_EQ(closedWith_, c.menuClosedWith);
        EXPECT_EQ(menu->isClosed(), c.menuClosedWith >= 0);
        // The window's visibility is asked only while the menu is open.
        EXPECT_EQ(!menu->isClosed() && menu->window()->isVisible(), c.menuShown);
        EXPECT_EQ(listRequests(), checks + (c.menuShown ? 1 : 0));
        if (c.closesWith == 54) {
            auto requestMenu = children.screen(S::ZARP0090);
            ASSERT_NE(requestMenu, nullptr);
            // The menu opened this window itself, but names the employee list as its origin, since
            // the user came from there.
            EXPECT_EQ(requestMenu->getTransitionFormId(), mynumber::kFormEmployeeList);
        }
        finish(menu);
    }
}

TEST_F(MyNumberMenuTest, ClosingTheMenuClosesItsChildAndOneChildOfAKind) {
    addEmployees(1);
    RecordingMyNumberScreens children({MyNumberScreen::ZARP0050});
    auto menu = openMenu();
    menu->btnFrom_ZARP0050_Click();
    menu->openZARP0050Window();
    // The second request to open the list adds neither an "open" nor a "show" entry: the child
    // already there is kept.
    EXPECT_EQ(children.log, (std::vector<std::string>{"open:50"}));
    menu->btnClose_Click();
    EXPECT_EQ(children.log, (std::vector<std::string>{"open:50", "close:50"}));
    EXPECT_TRUE(menu->isClosed());
    EXPECT_EQ(closedWith_, 0);
    EXPECT_TRUE(closedParent_);
    finish(menu);
}

TEST_F(MyNumberMenuTest, AChildWithoutAScreenOpensNothing) {
    addEmployees(1);
    // Done after SetUp has filled the table and before the click that would make the screen.
    MyNumberScreenTable::shared().remove(MyNumberScreen::ZARP0040);
    auto menu = openMenu();
    menu->btnFrom_ZARP0040_Click();
    EXPECT_EQ(menu->zarp0040Window(), nullptr);
    // Had the menu hidden itself before it knew that there was a child, no window would be left on
    // the screen.
    EXPECT_TRUE(menu->window()->isVisible());
    finish(menu);
    // The table is shared, so the removed screen is registered again.
    registerMyNumberScreens();
}

TEST_F(MyNumberMenuTest, Renders) {
    addEmployees(1);
    auto enabled = openMenu();
    render(enabled->window(), "QVDZARP0030Window-enabled");
    finish(enabled);
    // Starts over without employees, which is what turns the management buttons off in the second
    // picture.
    SetUp();
    auto disabled = openMenu();
    render(disabled->window(), "QVDZARP0030Window-disabled");
    finish(disabled);
}

}  // namespace
}  // namespace tenmori
