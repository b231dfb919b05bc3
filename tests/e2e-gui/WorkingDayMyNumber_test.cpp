// The working day's MyNumber steps: the administrator opens the MyNumber
// menu from the storage browser.
#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/QVDZARP0030WindowController.h"

namespace tenmori::day {

void WorkingDay::myNumberMenu(Client& client) {
    SCOPED_TRACE("MyNumber menu");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // The sample account may handle MyNumber records: the item is offered.
    browser->updateMenu();
    ASSERT_TRUE(browser->menus.tmiMyNumberInfo->isVisible());
    EXPECT_EQ(browser->menus.tmiMyNumberInfo->text(), QStringLiteral("マイナンバー情報"));
    const int prompts = prompter.count();
    browser->menus.tmiMyNumberInfo->trigger();
    const auto menu =
        std::dynamic_pointer_cast<QVDZARP0030WindowController>(browser->childScreen(browser::GroupAScreen::ZARP0030));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return !menu->isMyNumberEmployeeListBusy(); })) << requestLog();
    test::settleEvents();
    EXPECT_TRUE(menu->isVisible());
    // The sample employees enable the two management buttons.
    EXPECT_TRUE(menu->btnFrom_ZARP0050->isEnabled());
    EXPECT_TRUE(menu->btnFrom_ZARP0090->isEnabled());
    EXPECT_GE(requestsTo("GET", "/service/qvd/mynumber/employee/list"), 1);
    EXPECT_EQ(prompter.count(), prompts);

    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_TRUE(menu->isClosed());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day
