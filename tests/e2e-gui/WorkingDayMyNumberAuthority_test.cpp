// The working day's authority step: the administrator opens the MyNumber
// handling authority from the storage browser's menu, grants it to a user
// of the contract, executes, looks at the list again and closes it.
#include <QCheckBox>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/QVDMyNumberListViewItem.h"
#include "mynumber/QVDZARP0010WindowController.h"
#include "mynumber/QVDZARP0022WindowController.h"
#include "ui/QVDButton.h"

namespace tenmori::day {

void WorkingDay::myNumberAuthority(Client& client) {
    SCOPED_TRACE("MyNumber handling authority");
    using Authority = QVDZARP0010WindowController;
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const int prompts = prompter.count();
    browser->updateMenu();
    ASSERT_TRUE(browser->menus.tmiMyNumberAuth->isVisible());
    browser->menus.tmiMyNumberAuth->trigger();
    const auto authority = std::dynamic_pointer_cast<Authority>(browser->childScreen(browser::GroupAScreen::ZARP0010));
    ASSERT_NE(authority, nullptr);
    auto idle = [&] { return !authority->isMyNumberAuthListBusy() && !authority->isSetMyNumberAuthBusy(); };
    ASSERT_TRUE(waitFor(idle)) << requestLog();
    test::settleEvents();
    EXPECT_TRUE(authority->isVisible());
    // The sample contract's four users; the administrator and one more hold it.
    ASSERT_EQ(authority->rows().size(), 4u);
    QVDMyNumberListViewItem* suzuki = authority->rowOfLoginId("suzuki");
    ASSERT_NE(suzuki, nullptr);
    EXPECT_FALSE(suzuki->oldMyNumberAuth());

    // A mode change shows after half a second, the page drawn again after
    // another half.
    auto afterLayout = [&] {
        clock.advance(Authority::kLayoutDelayMs);
        clock.advance(Authority::kLayoutDelayMs);
        test::settleEvents();
    };
    QTest::mouseClick(authority->btnNextToEdit, Qt::LeftButton);
    afterLayout();
    ASSERT_EQ(authority->displayMode(), Authority::kModeEdit);
    suzuki = authority->rowOfLoginId("suzuki");
    ASSERT_NE(suzuki, nullptr);
    QTest::mouseClick(suzuki->checkbox, Qt::LeftButton);
    EXPECT_TRUE(suzuki->isAuthChanged());
    QTest::mouseClick(authority->btnNextToConfirm, Qt::LeftButton);
    afterLayout();
    ASSERT_EQ(authority->displayMode(), Authority::kModeConfirm);

    const int updates = requestsTo("POST", "/service/qvd/mynumber/mynumber_auth");
    QTest::mouseClick(authority->btnExecute, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return idle() && authority->zarp0022Window() != nullptr; })) << requestLog();
    EXPECT_GE(requestsTo("POST", "/service/qvd/mynumber/mynumber_auth"), updates + 1);
    EXPECT_EQ(svc().withState([](fake::ServiceState& s) {
        for (const auto& user : s.myNumber.authUsers) {
            if (user.loginId == "suzuki") return user.authority;
        }
        return '?';
    }),
              '1');

    // Back to the authorities: the list as the service has it now.
    auto* done = dynamic_cast<QVDZARP0022WindowController*>(authority->zarp0022Window());
    ASSERT_NE(done, nullptr);
    test::settleEvents();
    EXPECT_TRUE(done->isVisible());
    EXPECT_FALSE(authority->isVisible());
    QTest::mouseClick(done->btnGoToZARP0010, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return authority->isVisible() && idle(); })) << requestLog();
    test::settleEvents();
    suzuki = authority->rowOfLoginId("suzuki");
    ASSERT_NE(suzuki, nullptr);
    EXPECT_TRUE(suzuki->oldMyNumberAuth());
    EXPECT_EQ(prompter.count(), prompts);

    // Closed: the browser stays, its MyNumber menu still offered.
    QTest::mouseClick(authority->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0010) == nullptr; }));
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->menus.tmiMyNumberInfo->isVisible());
}

}  // namespace tenmori::day
