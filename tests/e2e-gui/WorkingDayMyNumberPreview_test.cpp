// The working day's preview step: from the employee list the administrator
// opens an employee's detail, previews the related rule book page by page
// (to page 2 and back), opens the detail of the related sheet, and closes
// both viewers and the screens again.
#include <QTimer>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/employees/QVDZARP0050ItemView.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"
#include "mynumber/employees/QVDZARP0060WindowController.h"
#include "mynumber/files/QVDZARP0290WindowController.h"
#include "mynumber/files/QVDZARP0300WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori::day {

// Goes down from the menu through the employee list to one employee's detail, opens two viewers
// from there one after the other, and comes back the same way. Each viewer blocks the call that
// opens it, so a timer started beforehand looks for the viewer, reads it and closes it.
void WorkingDay::myNumberPreview(Client& client) {
    SCOPED_TRACE("MyNumber preview");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const int prompts = prompter.count();
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    auto* list = openEmployeeList(*menu);
    ASSERT_NE(list, nullptr);

    // The employee with the related files.
    int row = -1;
    // Ends at the first match, because the loop runs only while row is still -1; if there is none,
    // the ASSERT below stops the step.
    for (int i = 0; i < list->model().count() && row < 0; ++i) {
        if (list->model().row(i).texts[EmployeeListModel::kColumnControlNumber] == "A0004") row = i;
    }
    ASSERT_GE(row, 0);
    list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kDetailTop + 5);
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
    auto* detail = dynamic_cast<QVDZARP0060WindowController*>(list->visibleWindowController());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitFor([&] { return !detail->isLoading(); })) << requestLog();
    test::settleEvents();
    // An ASSERT, since both entries are used by index: 0 is the rule book with pages, 1 the sheet.
    ASSERT_EQ(detail->relationFileViews().size(), 2u);

    {
        SCOPED_TRACE("pages");
        // The viewer runs modally: it is driven from inside its run.
        std::vector<int> pagesSeen;
        int lastPage = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* preview = dynamic_cast<QVDZARP0290WindowController*>(detail->visibleWindowController());
            // Tries again on the next tick while the viewer has not appeared, has already closed
            // or is still downloading its page.
            if (preview == nullptr || preview->isClosed() || preview->isPreviewDownloadBusy()) return;
            // Stopped before the clicks, so that no later tick can repeat them and add pages to
            // pagesSeen.
            driver.stop();
            QVDPreviewPane& pane = preview->pane();
            lastPage = pane.lblLastPage->text().toInt();
            QTest::mouseClick(pane.btnPreviewForward, Qt::LeftButton);
            // Noted after each click: forward from page 1 gives 2, back gives 1, hence {2, 1}.
            pagesSeen.push_back(pane.currentPage());
            QTest::mouseClick(pane.btnPreviewBack, Qt::LeftButton);
            pagesSeen.push_back(pane.currentPage());
            // Closing the window ends the modal run, and only then does the link's click return
            // below.
            preview->window()->close();
        });
        driver.start(10);
        detail->relationFileViews()[0]->flFileName_LinkClicked();
        // Needed when no viewer came up: the timer would otherwise still be running. In that case
        // lastPage stays 0 and pagesSeen empty, and the checks fail.
        driver.stop();
        EXPECT_EQ(lastPage, 12);
        EXPECT_EQ(pagesSeen, (std::vector<int>{2, 1}));
        EXPECT_FALSE(detail->isClosed());
    }

    {
        SCOPED_TRACE("file detail");
        QString shownName;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* viewer = dynamic_cast<QVDZARP0300WindowController*>(detail->visibleWindowController());
            if (viewer == nullptr || viewer->isClosed() || !viewer->isDetailShown()) return;
            driver.stop();
            // Copied into a variable outside the timer, because the viewer is closed right after
            // and is not read again.
            shownName = viewer->lblFileNameValue->text();
            viewer->window()->close();
        });
        driver.start(10);
        detail->relationFileViews()[1]->flFileName_LinkClicked();
        driver.stop();
        // Stays empty if the detail was never shown, so this check also catches a viewer that did
        // not open.
        EXPECT_EQ(shownName, QStringLiteral("評価シート.xlsx"));
        EXPECT_FALSE(detail->isClosed());
    }
    EXPECT_EQ(prompter.count(), prompts);

    // Back through the list to the menu, and the menu closed.
    detail->closeSelf(true, mynumber::kFormEmployeeList);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); }));
    QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day
