// The working day's collection-request steps: from the MyNumber menu the
// administrator opens the request list, looks at the sample request's
// targets and goes back.
#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/QVDZARP0090WindowController.h"
#include "mynumber/QVDZARP0100WindowController.h"
#include "mynumber/QVDZARP0110WindowController.h"
#include "mynumber/RequestTable.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori::day {

void WorkingDay::myNumberRequests(Client& client) {
    SCOPED_TRACE("MyNumber collection requests");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const int prompts = prompter.count();
    browser->updateMenu();
    browser->menus.tmiMyNumberInfo->trigger();
    const auto menu =
        std::dynamic_pointer_cast<QVDZARP0030WindowController>(browser->childScreen(browser::GroupAScreen::ZARP0030));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return !menu->isMyNumberEmployeeListBusy(); })) << requestLog();
    test::settleEvents();
    ASSERT_TRUE(menu->btnFrom_ZARP0090->isEnabled());
    QTest::mouseClick(menu->btnFrom_ZARP0090, Qt::LeftButton);
    auto* requestMenu = dynamic_cast<QVDZARP0090WindowController*>(menu->zarp0090Window());
    ASSERT_NE(requestMenu, nullptr);
    test::settleEvents();
    EXPECT_TRUE(requestMenu->isVisible());
    QTest::mouseClick(requestMenu->btnFrom_ZARP0100, Qt::LeftButton);

    auto* list = dynamic_cast<QVDZARP0100WindowController*>(requestMenu->zarp0100Window());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return !list->isMyNumberRequestListBusy(); })) << requestLog();
    test::settleEvents();
    EXPECT_TRUE(list->isVisible());
    // The sample request: two targets, none registered yet.
    const RequestTableModel& requests = list->model();
    ASSERT_GE(requests.count(), 1);
    const int last = requests.count() - 1;
    EXPECT_EQ(requests.text(last, 0), QStringLiteral("2024年度 扶養控除申告のための個人番号収集"));
    EXPECT_EQ(requests.text(last, 2), QStringLiteral("2024/04/30"));
    EXPECT_EQ(requests.text(last, 4), QStringLiteral("0件／2件"));
    EXPECT_EQ(requests.buttonState(last, QVDZARP0100WindowController::kButtonEdit), RowButton::Enabled);

    {
        SCOPED_TRACE("request detail");
        ASSERT_TRUE(list->pnlRequestList->clickButton(last, QVDZARP0100WindowController::kButtonDetail));
        auto* detail = dynamic_cast<QVDZARP0110WindowController*>(list->visibleWindowController());
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(waitFor([&] { return !detail->isMyNumberRequestDetailListBusy(); })) << requestLog();
        test::settleEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(detail->txtTitle->text(), QStringLiteral("2024年度 扶養控除申告のための個人番号収集"));
        EXPECT_EQ(detail->txtRequestPeriod->text(), QStringLiteral("2024/04/01 ~ 2024/04/30"));
        // The targets' statuses: A0002 not yet confirmed, A0004 asked.
        const RequestTableModel& targets = detail->model();
        ASSERT_EQ(targets.count(), 2);
        EXPECT_EQ(targets.text(0, 0), QStringLiteral("未確認"));
        EXPECT_EQ(targets.text(0, 1), QStringLiteral("A0002"));
        EXPECT_EQ(targets.text(0, 3), QStringLiteral("佐藤 次郎"));
        EXPECT_EQ(targets.text(1, 0), QStringLiteral("収集依頼済み"));
        EXPECT_EQ(targets.text(1, 1), QStringLiteral("A0004"));
        EXPECT_EQ(targets.buttonState(0, QVDZARP0110WindowController::kButtonReset), RowButton::Disabled);
        EXPECT_EQ(targets.buttonState(1, QVDZARP0110WindowController::kButtonReset), RowButton::Enabled);

        const int loads = requestsTo("GET", "/service/qvd/mynumber/request/list");
        QTest::mouseClick(detail->btnBack, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberRequestListBusy(); }));
        EXPECT_EQ(list->visibleWindowController(), nullptr);
        EXPECT_GE(requestsTo("GET", "/service/qvd/mynumber/request/list"), loads + 1);
    }

    // Back to the request menu, then to the MyNumber menu.
    QTest::mouseClick(list->btnBack, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return requestMenu->isVisible(); }));
    EXPECT_EQ(requestMenu->zarp0100Window(), nullptr);
    QTest::mouseClick(requestMenu->btnBack, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    EXPECT_EQ(prompter.count(), prompts);

    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_TRUE(browser->isVisible());
}

}  // namespace tenmori::day
