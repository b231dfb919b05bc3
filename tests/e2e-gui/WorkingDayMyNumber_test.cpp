// The working day's MyNumber steps: the administrator opens the MyNumber
// menu from the storage browser, lists the employees, looks at one, and
// outputs two of them as CSV.
#include <QComboBox>
#include <QTimer>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/csv/QVDZARP0240WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"

namespace tenmori::day {

namespace {

// The CSV output the application opens, caught as it is made.
class CsvScreenCatcher {
public:
    // Follows the MyNumber menu to the employee list and on to a CSV file, then compares the file
    // with the output the fake service recorded. myNumberMenu runs the steps; openMyNumberMenu and
    // openEmployeeList each open a screen, wait for its load and return null after reporting a
    // failure. The CSV screen runs modally, so myNumberMenu cannot click it in a straight line:
    // this class replaces the screen's factory to catch the instance, and a timer drives it.
    // Catcher and timer therefore have to be in place before the CSV menu item is triggered.
    CsvScreenCatcher() {
        MyNumberScreenTable::shared().set(MyNumberScreen::ZARP0240, [this] {
            auto screen = makeShared<QVDZARP0240WindowController>();
            made = screen;
            return screen;
        });
    }
    // Registers the screens again, so the table does not keep a factory that points to a catcher
    // that is gone.
    ~CsvScreenCatcher() { registerMyNumberScreens(); }
    CsvScreenCatcher(const CsvScreenCatcher&) = delete;
    CsvScreenCatcher& operator=(const CsvScreenCatcher&) = delete;
    // Weak, so the catcher does not keep the screen alive. It locks to null both before the screen
    // is made and after it has gone.
    std::weak_ptr<QVDZARP0240WindowController> made;
};

}  // namespace

// ADD_FAILURE stands in for ASSERT here because the fatal form works only in functions that return
// void; callers check for null themselves.
std::shared_ptr<QVDZARP0030WindowController> WorkingDay::openMyNumberMenu(QVDFolderListWindowController* browser) {
    browser->updateMenu();
    browser->menus.tmiMyNumberInfo->trigger();
    auto menu =
        std::dynamic_pointer_cast<QVDZARP0030WindowController>(browser->childScreen(browser::GroupAScreen::ZARP0030));
    if (menu == nullptr) {
        ADD_FAILURE() << "the MyNumber menu did not open";
        return nullptr;
    }
    if (!waitFor([&] { return !menu->isMyNumberEmployeeListBusy(); })) {
        ADD_FAILURE() << "the MyNumber menu did not load\n" << requestLog();
        return nullptr;
    }
    test::settleEvents();
    return menu;
}

// The list is handed out as a plain pointer and belongs to the menu, so it is good only until the
// list is left.
QVDZARP0050WindowController* WorkingDay::openEmployeeList(QVDZARP0030WindowController& menu) {
    QTest::mouseClick(menu.btnFrom_ZARP0050, Qt::LeftButton);
    auto* list = dynamic_cast<QVDZARP0050WindowController*>(menu.zarp0050Window());
    if (list == nullptr) {
        ADD_FAILURE() << "the employee list did not open";
        return nullptr;
    }
    if (!waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); })) {
        ADD_FAILURE() << "the employee list did not load\n" << requestLog();
        return nullptr;
    }
    test::settleEvents();
    return list;
}

void WorkingDay::myNumberMenu(Client& client) {
    SCOPED_TRACE("MyNumber menu");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // The sample account may handle MyNumber records: the item is offered.
    browser->updateMenu();
    ASSERT_TRUE(browser->menus.tmiMyNumberInfo->isVisible());
    EXPECT_EQ(browser->menus.tmiMyNumberInfo->text(), QStringLiteral("マイナンバー情報"));
    const int prompts = prompter.count();
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The sample employees enable the two management buttons.
    EXPECT_TRUE(menu->btnFrom_ZARP0050->isEnabled());
    EXPECT_TRUE(menu->btnFrom_ZARP0090->isEnabled());
    EXPECT_GE(requestsTo("GET", "/service/qvd/mynumber/employee/list"), 1);
    EXPECT_EQ(prompter.count(), prompts);

    {
        SCOPED_TRACE("employee list");
        auto* list = openEmployeeList(*menu);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(menu->isVisible());
        // Five employees and three family members, in the service's order.
        const EmployeeListModel& rows = list->model();
        // Fatal, since rows up to 3 are read below. Family members follow their employee as rows
        // of their own, so A0001 is row 0 and A0002 is row 3; those are the rows ticked for the
        // CSV.
        ASSERT_EQ(rows.count(), 8);
        EXPECT_EQ(rows.row(0).texts[EmployeeListModel::kColumnControlNumber], "A0001");
        EXPECT_EQ(rows.row(0).texts[EmployeeListModel::kColumnEmployeeName], "山田 太郎");
        EXPECT_EQ(rows.row(1).texts[EmployeeListModel::kColumnFamilyName], "山田 花子");
        EXPECT_EQ(rows.row(3).texts[EmployeeListModel::kColumnControlNumber], "A0002");

        // A row's detail and back, when the detail screen is there.
        if (MyNumberScreenTable::shared().has(MyNumberScreen::ZARP0060)) {
            list->pnlEmployeeList->clickButtonCell(0, QVDZARP0050ItemView::kDetailTop + 5);
            ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
            QVDWindowController* detail = list->visibleWindowController();
            ASSERT_NE(detail, nullptr);
            detail->closeSelf(true, mynumber::kFormEmployeeList);
            ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); }));
        }

        // Two checked employees as CSV, into a folder the picker answers.
        list->pnlEmployeeList->clickCheckbox(0);
        list->pnlEmployeeList->clickCheckbox(3);
        const std::string target = work() + "/社員データ.csv";
        picker.answerNext(QString::fromStdString(target));
        CsvScreenCatcher catcher;
        // The output screen runs modally: it is driven from inside its run.
        QTimer driver;
        int step = 0;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            const auto csv = catcher.made.lock();
            if (csv == nullptr || csv->isBusy() || step > 0) return;
            // Set before the click: should the timer fire again while the click is being handled,
            // the check above returns and the button is not pressed twice.
            step = 1;
            csv->cbOutputMode->setCurrentIndex(1);
            QTest::mouseClick(csv->btnCsvOutput, Qt::LeftButton);
        });
        // Started before the trigger below, which does not return until the modal screen has
        // ended.
        driver.start(10);
        list->updateMenuItems();
        ASSERT_TRUE(list->tmiCsvDownloadCheckEmployeeId->isEnabled());
        list->tmiCsvDownloadCheckEmployeeId->trigger();
        ASSERT_TRUE(waitFor([&] {
            const auto csv = catcher.made.lock();
            // An expired pointer alone proves nothing, since it is also null before the screen is
            // made; step being 1 shows that the output was clicked.
            return step == 1 && (csv == nullptr || csv->isClosed());
        })) << requestLog();
        driver.stop();
        client.settle();
        const std::string served = svc().withState([](fake::ServiceState& s) { return s.myNumber.lastOutput; });
        // Without this, an empty output would match an empty file and the comparison would pass.
        EXPECT_FALSE(served.empty());
        EXPECT_EQ(test::readWholeFile(target), served);
        EXPECT_NE(served.find("A0001"), std::string::npos);
        EXPECT_NE(served.find("A0002"), std::string::npos);
        EXPECT_EQ(prompter.count(), prompts);

        // Back to the menu, which checks again.
        QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
        EXPECT_EQ(menu->zarp0050Window(), nullptr);
    }

    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    // The local shared pointer keeps the menu alive, so it can still be asked after the browser
    // has dropped it.
    EXPECT_TRUE(menu->isClosed());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day
