// The working day's edit and delete steps: in the employee list the
// administrator searches for one employee, changes the address through the
// input form, its confirmation and completion (the list comes back without
// the search), then deletes another employee from the list.
#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "mynumber/employees/QVDZARP0072WindowController.h"
#include "mynumber/employees/QVDZARP0080WindowController.h"
#include "mynumber/employees/QVDZARP0081WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"

namespace tenmori::day {

namespace {

// Employees nobody else touches during the day.
constexpr const char* kEditedEmployee = "A0003";
// Has to differ from the edited employee: the edit block expects the row count back at allRows,
// and the delete block then expects allRows - 1.
constexpr const char* kDeletedEmployee = "A0005";

// The stand-in's address of the employee with this control number; nullopt
// when there is none.
std::optional<std::string> storedAddress(const std::string& controlNumber) {
    // The return type is spelled out because the lambda returns an address in one place and
    // nullopt in the other, so it could not be deduced.
    return test::ServiceFixture::svc().withState([&](fake::ServiceState& s) -> std::optional<std::string> {
        // The map's key is another id, so the control number is searched for entry by entry and
        // the first match wins.
        for (const auto& [id, e] : s.myNumber.employees) {
            if (e.controlNumber == controlNumber) return e.address;
        }
        return std::nullopt;
    });
}

// Being visible is not enough: the list can be on screen while its rows are still loading, and row
// numbers read then would not hold.
bool listReady(QVDZARP0050WindowController* list) { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); }

}  // namespace

void WorkingDay::myNumberEditAndDelete(Client& client) {
    SCOPED_TRACE("MyNumber edit and delete");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // The baseline for the whole step: a higher count later means a message came up, whose text
    // then explains a failed wait.
    const int prompts = prompter.count();
    const std::optional<std::string> before = storedAddress(kEditedEmployee);
    ASSERT_TRUE(before.has_value());
    const QString newAddress = QStringLiteral("大阪府大阪市北区梅田3-3-3");
    // If both addresses were equal, the check after the confirmation would pass with nothing
    // stored.
    ASSERT_NE(*before, newAddress.toStdString());
    // The delete block proves its result by this employee being gone, which means something only
    // if it was there before.
    ASSERT_TRUE(storedAddress(kDeletedEmployee).has_value());

    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    auto* list = openEmployeeList(*menu);
    ASSERT_NE(list, nullptr);
    // Taken before the search, so it is the full count that the later checks compare with.
    const int allRows = list->model().count();

    {
        SCOPED_TRACE("edit");
        // Found by its control number first.
        list->txtControlNumber->setText(QString::fromUtf8(kEditedEmployee));
        QTest::mouseClick(list->btnSearch, Qt::LeftButton);
        // Waits for the search button as well as for the rows, so the search is over before its
        // result is read.
        ASSERT_TRUE(waitFor([&] { return listReady(list) && list->btnSearch->isEnabled(); })) << requestLog();
        test::settleEvents();
        ASSERT_TRUE(list->hasSearchCondition());
        ASSERT_GE(list->model().count(), 1);
        // Strictly fewer rows than before shows that the search narrowed the list; an ignored
        // condition would leave allRows.
        ASSERT_LT(list->model().count(), allRows);
        const int row = employeeRow(list->model(), kEditedEmployee);
        ASSERT_EQ(row, 0);

        // The second argument is a position inside the row: five below the top of the edit button
        // lands on that button and not on its neighbours.
        list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kEditTop + 5);
        // The list hides itself once the form takes over, and only then is
        // visibleWindowController() asked for the form.
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        auto* input = dynamic_cast<QVDZARP0070WindowController*>(list->visibleWindowController());
        ASSERT_NE(input, nullptr);
        // The record arrives after the form is shown. The address is compared and replaced next,
        // so the fields must be filled first.
        ASSERT_TRUE(waitFor([&] { return input->isRecordShown() && input->btnNext->isEnabled(); })) << requestLog();
        EXPECT_EQ(input->txtAddress->text().toStdString(), *before);
        // insert() adds to the text already there, so the old address has to go first.
        input->txtAddress->clear();
        input->txtAddress->insert(newAddress);
        QTest::mouseClick(input->btnNext, Qt::LeftButton);
        // When this wait times out, the output is the last message if one came up since the start
        // of the step, otherwise the log of requests.
        ASSERT_TRUE(waitFor([&] { return input->zarp0071Window() != nullptr; }))
            << (prompter.count() > prompts ? prompter.last().text.toStdString() : requestLog());
        auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(input->zarp0071Window());
        ASSERT_NE(confirmation, nullptr);
        test::settleEvents();
        QTest::mouseClick(confirmation->btnConfirm, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return confirmation->zarp0072Window() != nullptr; }))
            << (prompter.count() > prompts ? prompter.last().text.toStdString() : requestLog());
        // The left side is an optional, and nullopt equals no address, so this also fails if the
        // employee has vanished.
        EXPECT_EQ(storedAddress(kEditedEmployee), newAddress.toStdString());
        auto* done = dynamic_cast<QVDZARP0072WindowController*>(confirmation->zarp0072Window());
        ASSERT_NE(done, nullptr);
        // Leads from the completion screen past the confirmation and the form straight to the
        // list.
        QTest::mouseClick(done->btnGoToZARP0050, Qt::LeftButton);
        // The list comes back with every employee: the search was cleared.
        ASSERT_TRUE(waitFor([&] { return listReady(list); })) << requestLog();
        test::settleEvents();
        EXPECT_FALSE(list->hasSearchCondition());
        EXPECT_EQ(list->model().count(), allRows);
        EXPECT_GE(employeeRow(list->model(), kEditedEmployee), 0);
        // No form is left hanging from the list, so the delete block finds its own confirmation
        // there and not an old screen.
        EXPECT_EQ(list->visibleWindowController(), nullptr);
    }

    {
        SCOPED_TRACE("delete");
        // Looked up afresh, because the row found during the search counted within the narrowed
        // list.
        const int row = employeeRow(list->model(), kDeletedEmployee);
        ASSERT_GE(row, 0);
        list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kDeleteTop + 5);
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        auto* confirmation = dynamic_cast<QVDZARP0080WindowController*>(list->visibleWindowController());
        ASSERT_NE(confirmation, nullptr);
        ASSERT_TRUE(waitFor([&] { return confirmation->isRecordShown() && !confirmation->isBusy(); })) << requestLog();
        // A mouse click on a disabled button does nothing, so this fails here instead of in the
        // wait after it.
        ASSERT_TRUE(confirmation->btnDelete->isEnabled());
        QTest::mouseClick(confirmation->btnDelete, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return confirmation->zarp0081Window() != nullptr; }))
            << (prompter.count() > prompts ? prompter.last().text.toStdString() : requestLog());
        EXPECT_FALSE(storedAddress(kDeletedEmployee).has_value());
        auto* done = dynamic_cast<QVDZARP0081WindowController*>(confirmation->zarp0081Window());
        ASSERT_NE(done, nullptr);
        QTest::mouseClick(done->btnGoToZARP0050, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return listReady(list); })) << requestLog();
        test::settleEvents();
        EXPECT_EQ(employeeRow(list->model(), kDeletedEmployee), -1);
        // One row fewer than at the start: the edit added and removed none, and the delete took
        // exactly one.
        EXPECT_EQ(list->model().count(), allRows - 1);
    }
    // Neither the edit nor the delete brought up a message of its own; their confirmations are
    // screens, which the prompter does not count.
    EXPECT_EQ(prompter.count(), prompts);

    QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
    // The menu has a loading state of its own, so it must be idle as well as visible before it is
    // closed.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    // Leaves the folder list as the sole open window, where the step began.
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day
