// The collection-request menu: where each child's close leads, and the
// request list opened at once for the employee list.
#include <gtest/gtest.h>

#include "mynumber/requests/QVDZARP0090WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using RequestMenu = QVDZARP0090WindowController;

// Walks the request menu through its child screens, which are replaced by recording ones that log
// each open and close with the screen's number. openMenu() shows a menu for a given origin form
// id, a test ends the child through finish(), and the menu then reappears, opens the list or
// closes. The result is read from the log, the menu's visibility, and closedWith_ and
// closedParent_. The recording screens must exist before openMenu() when the origin is the
// employee list, because showing the menu then opens a child at once.
class RequestMenuTest : public test::RequestScreensFixture {
protected:
    std::shared_ptr<RequestMenu> openMenu(int transitionFormId) {
        auto menu = makeWindow<RequestMenu>();
        watchClose(menu);
        menu->setTransitionFormId(transitionFormId);
        menu->showSelf();
        return menu;
    }
};

TEST_F(RequestMenuTest, WhereAChildsCloseLeads) {
    enum class Then { ShowsItself, OpensList, Closes };
    struct Case {
        const char* what;
        S child;
        int childId;
        bool parentClose;
        Then then;
        // The form id the menu itself closes with; -1 where it stays open.
        int closedWith;
    };
    // The same id can lead to different places. 44 from the new request closes the menu only with
    // parent-close, but from the list it closes it either way; 54 opens the list with or without
    // the flag.
    const Case cases[] = {
        {"new request back", S::ZARP0120, 53, true, Then::ShowsItself, -1},
        {"new request registered", S::ZARP0120, 54, true, Then::OpensList, -1},
        {"new request registered, no parent-close", S::ZARP0120, 54, false, Then::OpensList, -1},
        {"new request session ended", S::ZARP0120, 5, true, Then::Closes, 5},
        {"new request to the MyNumber menu", S::ZARP0120, 44, true, Then::Closes, 44},
        {"new request closed by itself", S::ZARP0120, 44, false, Then::ShowsItself, -1},
        {"list back", S::ZARP0100, 53, true, Then::ShowsItself, -1},
        {"list to the MyNumber menu", S::ZARP0100, 44, true, Then::Closes, 44},
        {"list to the MyNumber menu, no parent-close", S::ZARP0100, 44, false, Then::Closes, 44},
        {"list session ended", S::ZARP0100, 5, true, Then::Closes, 5},
        {"list authority gone", S::ZARP0100, 0, true, Then::Closes, 0},
        {"list closed by itself", S::ZARP0100, 0, false, Then::ShowsItself, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingMyNumberScreens children({S::ZARP0100, S::ZARP0120});
        // Reset on each pass, or the id left by an earlier case would hide a menu that never
        // closed.
        closedWith_ = -1;
        auto menu = openMenu(mynumber::kFormMenu);
        EXPECT_TRUE(children.log.empty());
        if (c.child == S::ZARP0120) {
            menu->btnFrom_ZARP0120_Click();
            // Its Back comes back here.
            EXPECT_EQ(children.screen(S::ZARP0120)->getTransitionFormId(), mynumber::kFormRequestMenu);
        } else {
            menu->btnFrom_ZARP0100_Click();
        }
        EXPECT_FALSE(menu->isVisible());
        // The log uses the enum's number, so S::ZARP0100 appears as "open:100" and "close:100".
        const std::string code = std::to_string(static_cast<int>(c.child));
        children.screen(c.child)->finish(c.parentClose, c.childId);
        std::vector<std::string> expected = {"open:" + code, "close:" + code};
        // After a registration the log holds three entries: the new request's open and close, then
        // the list's open.
        if (c.then == Then::OpensList) expected.push_back("open:100");
        EXPECT_EQ(children.log, expected);
        // In the OpensList cases the menu is neither closed nor visible; it waits hidden behind
        // the list.
        EXPECT_EQ(menu->isClosed(), c.then == Then::Closes);
        EXPECT_EQ(menu->isVisible(), c.then == Then::ShowsItself);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (c.then == Then::Closes) {
            // Holds even for the list's 44 without parent-close: the menu raises the flag on its
            // own close.
            EXPECT_TRUE(closedParent_);
        }
        finish(menu);
    }
}

TEST_F(RequestMenuTest, OpenedForTheListOpensItOnce) {
    test::RecordingMyNumberScreens children({S::ZARP0100, S::ZARP0120});
    auto menu = openMenu(mynumber::kFormEmployeeList);
    EXPECT_EQ(children.log, (std::vector<std::string>{"open:100"}));
    EXPECT_FALSE(menu->isVisible());
    // The origin id is used up by the first show, which is why the second showSelf() below adds no
    // further "open:100" to the log.
    EXPECT_EQ(menu->getTransitionFormId(), 0);
    // Its Back shows the menu, which stays.
    children.screen(S::ZARP0100)->finish(true, mynumber::kFormRequestMenu);
    EXPECT_TRUE(menu->isVisible());
    menu->showSelf();
    EXPECT_EQ(children.log, (std::vector<std::string>{"open:100", "close:100"}));
    // Back goes to the MyNumber menu.
    menu->btnBack_Click();
    EXPECT_TRUE(menu->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormMenu);
    EXPECT_TRUE(closedParent_);
    finish(menu);
}

TEST_F(RequestMenuTest, Renders) {
    auto menu = openMenu(mynumber::kFormMenu);
    render(menu->window(), "QVDZARP0090Window");
    finish(menu);
}

}  // namespace
}  // namespace tenmori
