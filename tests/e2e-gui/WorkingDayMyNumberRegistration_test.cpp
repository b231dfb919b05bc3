// The working day's registration steps: from the MyNumber menu the
// administrator registers one employee with a family member by hand, then
// imports two employees from a Shift-JIS CSV file and finds all three in
// the employee list.
#include <QLineEdit>
#include <map>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/csv/QVDZARP0220WindowController.h"
#include "mynumber/csv/QVDZARP0221WindowController.h"
#include "mynumber/csv/QVDZARP0222WindowController.h"
#include "mynumber/employees/QVDZARP0040WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0210WindowController.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "mynumber/employees/QVDZARP0212WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori::day {

// Registers one employee through the form and two through a CSV file, both from the same
// registration menu, and then checks all three in the employee list. The first path returns to the
// registration menu, which the second needs; the second ends on the employee list, where the final
// checks begin.
void WorkingDay::myNumberRegistration(Client& client) {
    SCOPED_TRACE("MyNumber registration");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const int prompts = prompter.count();
    // Numbers of their own on each run of the day.
    const std::string tag =
        std::to_string(svc().withState([](fake::ServiceState& s) { return s.myNumber.employees.size(); }));
    // With 7 employees stored the tag is "7", so this is "M7" and the CSV rows get "S7-1" and
    // "S7-2". The count has grown by the time of a later run, which gives other numbers as long as
    // employees are not deleted in between.
    const std::string manualNumber = "M" + tag;
    // Employees on the stand-in with a control number, and their family
    // members.
    const auto storedEmployee = [](const std::string& controlNumber) {
        // Counts the matches and notes the family size of the last one. {0, 0} means no such
        // employee, and a first value of 2 would mean the employee was registered twice.
        return svc().withState([&](fake::ServiceState& s) {
            std::pair<int, size_t> found{0, 0};
            for (const auto& [id, e] : s.myNumber.employees) {
                if (e.controlNumber != controlNumber) continue;
                ++found.first;
                found.second = e.families.size();
            }
            return found;
        });
    };
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->btnFrom_ZARP0040, Qt::LeftButton);
    auto* registration = dynamic_cast<QVDZARP0040WindowController*>(menu->zarp0040Window());
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(registration->isVisible());

    {
        SCOPED_TRACE("by hand");
        QTest::mouseClick(registration->btnFrom_ZARP0210, Qt::LeftButton);
        auto* form = dynamic_cast<QVDZARP0210WindowController*>(registration->zarp0210Window());
        ASSERT_NE(form, nullptr);
        // The control number is typed key by key, as a user would enter it, while the other fields
        // are simply set.
        QTest::keyClicks(form->txtControlNumber, QString::fromStdString(manualNumber));
        form->txtDepartment->setText(QStringLiteral("開発部"));
        form->txtLastName->setText(QStringLiteral("高橋"));
        form->txtFirstName->setText(QStringLiteral("一郎"));
        form->txtLastNameKana->setText(QStringLiteral("タカハシ"));
        form->txtFirstNameKana->setText(QStringLiteral("イチロウ"));
        form->txtEmail->setText(QStringLiteral("takahashi@example.jp"));
        form->txtEmail2->setPlainText(QStringLiteral("takahashi@example.jp"));
        QTest::mouseClick(form->btnAddFamilyInfo, Qt::LeftButton);
        // An ASSERT, because the new entry is taken by index on the next line.
        ASSERT_EQ(form->familyViews().size(), 1u);
        QVDZARP0210AddEmployeeFamilyView* member = form->familyViews()[0];
        member->txtLastName->setText(QStringLiteral("高橋"));
        member->txtFirstName->setText(QStringLiteral("陽子"));
        member->txtLastNameKana->setText(QStringLiteral("タカハシ"));
        member->txtFirstNameKana->setText(QStringLiteral("ヨウコ"));
        // The click would do nothing on a disabled button, so a form that still lacks something
        // fails here.
        ASSERT_TRUE(form->btnNext->isEnabled());
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        auto* confirm = dynamic_cast<QVDZARP0211WindowController*>(form->zarp0211Window());
        // The confirmation is expected right after the click, without a wait. If it is missing,
        // the last message shown says what the form objected to.
        ASSERT_NE(confirm, nullptr) << (prompter.count() > 0 ? prompter.last().text.toStdString() : "");
        QTest::mouseClick(confirm->btnExecute, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return confirm->zarp0212Window() != nullptr; })) << requestLog();
        EXPECT_EQ(storedEmployee(manualNumber), (std::pair<int, size_t>{1, 1}));
        // Back to the registration menu.
        auto* done = dynamic_cast<QVDZARP0212WindowController*>(confirm->zarp0212Window());
        ASSERT_NE(done, nullptr);
        QTest::mouseClick(done->btnGoToZARP0040, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return registration->isVisible(); }));
        // The registration menu has let go of the form, so the whole chain of form, confirmation
        // and completion is gone.
        EXPECT_EQ(registration->zarp0210Window(), nullptr);
    }

    {
        SCOPED_TRACE("CSV import");
        // Two rows in Shift-JIS, an employee (区分 1) and a sole proprietor
        // (2): "佐藤" 8D B2 93 A1, "サトウ" 83 54 83 67 83 45.
        const std::string sato = "\x8D\xB2\x93\xA1";
        const std::string satoKana = "\x83\x54\x83\x67\x83\x45";
        std::string csv;
        // The digit serves three times in a row of the file: as the 区分, as the end of the control
        // number and in the mail address. With the tag "7" the rows begin "1,S7-1" and "2,S7-2".
        for (const char* n : {"1", "2"}) {
            // There is no header line; the file consists of the two data rows, each ended by CR
            // LF, which matches the count of 2 expected below.
            csv += std::string(n) + ",S" + tag + "-" + n + "," + sato + ",\x89\xd4," + satoKana + ",\x83\x4A," +
                   "sato" + n + "@example.jp\r\n";
        }
        const std::string path = work() + "/employees.csv";
        test::writeWholeFile(path, csv);
        QTest::mouseClick(registration->btnFrom_ZARP0220, Qt::LeftButton);
        auto* files = dynamic_cast<QVDZARP0220WindowController*>(registration->zarp0220Window());
        ASSERT_NE(files, nullptr);
        // The file picker's answer must be ready before the button is clicked, as the click asks
        // for a file at once.
        picker.answerNext(QString::fromStdString(path));
        QTest::mouseClick(files->btnSelectFromPC, Qt::LeftButton);
        // Choosing the file is what makes it possible to go on; without a chosen path the next
        // click would have no effect.
        ASSERT_TRUE(files->btnNext->isEnabled());
        QTest::mouseClick(files->btnNext, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return files->zarp0221Window() != nullptr; }));
        auto* import = dynamic_cast<QVDZARP0221WindowController*>(files->zarp0221Window());
        ASSERT_NE(import, nullptr);
        // Shown before the import is started, so it proves that both rows were read from the file,
        // not that they were stored.
        EXPECT_EQ(import->lblImportDataCount->text(), QStringLiteral("2"));
        QTest::mouseClick(import->btnExecute, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return import->zarp0222Window() != nullptr; })) << requestLog();
        auto* done = dynamic_cast<QVDZARP0222WindowController*>(import->zarp0222Window());
        ASSERT_NE(done, nullptr);
        // On to the employee list.
        QTest::mouseClick(done->btnGoToZARP0050, Qt::LeftButton);
    }

    // The list now hangs from the MyNumber menu and no longer from the registration menu, which is
    // expected to have closed.
    ASSERT_TRUE(waitFor([&] { return menu->zarp0050Window() != nullptr; }));
    EXPECT_EQ(menu->zarp0040Window(), nullptr);
    auto* list = dynamic_cast<QVDZARP0050WindowController*>(menu->zarp0050Window());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); })) << requestLog();
    test::settleEvents();
    QStringList numbers;
    std::map<QString, QString> kinds;  // control number -> 区分 as shown
    const EmployeeListModel& rows = list->model();
    for (int i = 0; i < rows.count(); ++i) {
        const QString number = rows.row(i).texts[EmployeeListModel::kColumnControlNumber];
        // Gathers the numbers and kinds of the whole list first, since the new employees may stand
        // anywhere among the others.
        numbers.push_back(number);
        kinds[number] = rows.row(i).texts[EmployeeListModel::kColumnControlType];
    }
    // The rows are looked up by number, so employees from earlier steps in the list do no harm.
    for (const std::string& expected : {manualNumber, "S" + tag + "-1", "S" + tag + "-2"}) {
        EXPECT_TRUE(numbers.contains(QString::fromStdString(expected))) << expected;
    }
    // A number that is not in the map gives an empty string, so a missing row fails here too. The
    // 1 and 2 of the file come out as the two names of the kinds.
    EXPECT_EQ(kinds[QString::fromStdString("S" + tag + "-1")], QStringLiteral("従業員"));
    EXPECT_EQ(kinds[QString::fromStdString("S" + tag + "-2")], QStringLiteral("個人事業主"));
    // Neither the form nor the import brought up a message on the way.
    EXPECT_EQ(prompter.count(), prompts);

    QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day
