// The MyNumber CSV output: its modes and requests, the data check and the
// password of the tax package's file, the saved file, and the column
// chooser.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTextEdit>
#include <QUrlQuery>
#include <algorithm>

#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "core/ResultCodes.h"
#include "core/SafeSave.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/RecordingApplication.h"
#include "mynumber/csv/CsvColumnChooser.h"
#include "mynumber/csv/CsvOutputRules.h"
#include "mynumber/csv/QVDZARP0240WindowController.h"
#include "platform/ui/FolderPicker.h"
#include "ui/QVDButton.h"
#include "ui/QVDSecureTextView.h"

namespace tenmori {
namespace {

using Side = CsvColumnChooser::Side;

// Checks the MyNumber CSV output in three layers: the column chooser's lists and moves, the plain
// rules for button, password, warnings and file names, and the whole screen against a fake
// service. A screen test opens it with openScreen, chooses a mode, queues the save dialog's answer
// and only then presses the output button. When the screen has closed, the test compares the
// request, the saved bytes and the progress states that app recorded. Chooser tests name columns
// by their label, which texts and indexOf translate from and to rows.
std::vector<std::string> texts(const CsvColumnChooser& chooser, Side side) {
    std::vector<std::string> out;
    for (const auto& column : chooser.columns(side)) out.push_back(column.text);
    return out;
}

// Gives the row that setSelected expects. Moves shift the rows, so it is asked again before each
// selection instead of being remembered. -1 means the label is not on that side.
int indexOf(const CsvColumnChooser& chooser, Side side, const std::string& text) {
    const auto& columns = chooser.columns(side);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].text == text) return static_cast<int>(i);
    }
    return -1;
}

TEST(CsvColumnChooserTest, SplitMovesAndButtons) {
    // The labels in built-in order; the expected left list is this one without the columns on the
    // right.
    const std::vector<std::string> builtIn = {"社員・管理番号", "氏名",        "氏名カナ", "個人番号",
                                              "住所",           "生年月日",    "家族氏名", "家族氏名カナ",
                                              "家族個人番号",   "家族生年月日"};
    // The right side keeps the saved order, even where it differs from the built-in one, as with
    // address before control_number. Repeated keys go in once and keys that match no column are
    // skipped, so the four keys of the last case leave a single column.
    const struct {
        std::vector<std::string> saved;
        std::vector<std::string> right;
    } splits[] = {
        {{}, {}},
        {{"address", "control_number"}, {"住所", "社員・管理番号"}},
        {{"last_name", "mynumber", "mynumber", "nonsense"}, {"個人番号"}},
    };
    for (const auto& c : splits) {
        CsvColumnChooser chooser;
        chooser.initCsvList(c.saved);
        EXPECT_EQ(texts(chooser, Side::Right), c.right);
        // The rest on the left, in built-in order.
        std::vector<std::string> left;
        for (const auto& text : builtIn) {
            if (std::find(c.right.begin(), c.right.end(), text) == c.right.end()) left.push_back(text);
        }
        EXPECT_EQ(texts(chooser, Side::Left), left);
    }

    CsvColumnChooser chooser;
    // Starts with one chosen column. Each move to the right appends at the end, so 氏名 ends up
    // after 生年月日 although it comes earlier in the built-in order.
    chooser.initCsvList({"address"});
    chooser.setSelected(Side::Left, indexOf(chooser, Side::Left, "生年月日"), true);
    EXPECT_TRUE(chooser.buttons().add);
    chooser.moveToRight();
    chooser.setSelected(Side::Left, indexOf(chooser, Side::Left, "氏名"), true);
    chooser.moveToRight();
    EXPECT_EQ(texts(chooser, Side::Right), (std::vector<std::string>{"住所", "生年月日", "氏名"}));
    // Moved rows arrive unselected, which leaves no selection on either side and every button off.
    const auto off = chooser.buttons();
    EXPECT_FALSE(off.add || off.up || off.down || off.remove);
    // Row 1 is 生年月日. It returns to its built-in place between 個人番号 and 家族氏名, not to the end of the
    // left list.
    chooser.setSelected(Side::Right, 1, true);
    chooser.moveToLeft();
    EXPECT_EQ(texts(chooser, Side::Left),
              (std::vector<std::string>{"社員・管理番号", "氏名カナ", "個人番号", "生年月日", "家族氏名",
                                        "家族氏名カナ", "家族個人番号", "家族生年月日"}));

    // The buttons of the chosen list.
    const struct {
        // Two rows are left on the right. Up and down need exactly one selected row with a
        // neighbour on that side, while remove works with one or more.
        std::vector<int> selected;
        bool up, down, remove;
    } buttons[] = {
        {{0}, false, true, true}, {{1}, true, false, true}, {{0, 1}, false, false, true}, {{}, false, false, false}};
    for (const auto& c : buttons) {
        // Clears the former case's choice first, because setSelected touches only the row it is
        // given.
        for (int row = 0; row < 2; ++row) chooser.setSelected(Side::Right, row, false);
        for (int row : c.selected) chooser.setSelected(Side::Right, row, true);
        const auto state = chooser.buttons();
        EXPECT_EQ(state.up, c.up);
        EXPECT_EQ(state.down, c.down);
        EXPECT_EQ(state.remove, c.remove);
    }
    // Moving the first chosen row down, and back up: it stays selected.
    for (int row = 0; row < 2; ++row) chooser.setSelected(Side::Right, row, row == 0);
    // Row 0 becomes row 1 and takes its selection along, so up is now possible and down is not.
    chooser.moveChosen(+1);
    EXPECT_EQ(texts(chooser, Side::Right), (std::vector<std::string>{"氏名", "住所"}));
    EXPECT_TRUE(chooser.columns(Side::Right)[1].selected);
    EXPECT_TRUE(chooser.buttons().up);
    EXPECT_FALSE(chooser.buttons().down);
    chooser.moveChosen(+1);  // no row below: nothing moves
    EXPECT_EQ(texts(chooser, Side::Right), (std::vector<std::string>{"氏名", "住所"}));
    // Keys instead of labels, in the order shown on the right.
    EXPECT_EQ(chooser.chosenKeys(), (std::vector<std::string>{"name", "address"}));
}

TEST(CsvOutputRulesTest, OutputButton) {
    using namespace csv_output;
    // Without a mode the button stays off, even with everything filled in. In the tax package's
    // mode the status decides: at 0 and -1 the press starts the data check and needs no entry,
    // while at 1 password, confirmation and agreement are all required. The column mode needs at
    // least one chosen column.
    const struct {
        int mode, status;
        bool password, confirmation, agreed;
        int columns;
        bool enabled;
    } cases[] = {
        {kModeNone, 0, true, true, true, 3, false},        {kModeFixedA, 0, false, false, false, 0, true},
        {kModeFixedB, 0, false, false, false, 0, true},    {kModeTatsuzin, 0, false, false, false, 0, true},
        {kModeTatsuzin, -1, false, false, false, 0, true}, {kModeTatsuzin, 1, true, true, false, 0, false},
        {kModeTatsuzin, 1, true, false, true, 0, false},   {kModeTatsuzin, 1, true, true, true, 0, true},
        {kModeColumns, 0, false, false, false, 0, false},  {kModeColumns, 0, false, false, false, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outputEnabled(c.mode, c.status, c.password, c.confirmation, c.agreed, c.columns), c.enabled)
            << c.mode << " " << c.status;
    }
}

TEST(CsvOutputRulesTest, Passwords) {
    // Lengths 8 and 20 pass, 7 and 21 do not, so both limits are included. Either quotation mark
    // or a full-width letter is refused by its own code. "abc" against "abd" is too short as well,
    // but the mismatch is reported.
    const struct {
        const char* password;
        const char* confirmation;
        int code;
    } cases[] = {
        {"abcdefgh", "abcdefgh", kOk},
        {"abcdefghij0123456789", "abcdefghij0123456789", kOk},
        {"abcdefg", "abcdefg", kErrPasswordLength},
        {"abcdefghij0123456789x", "abcdefghij0123456789x", kErrPasswordLength},
        {"abcd\"efgh", "abcd\"efgh", kErrPasswordCharacters},
        {"abcd'efgh", "abcd'efgh", kErrPasswordCharacters},
        {"abcdｅfgh", "abcdｅfgh", kErrPasswordCharacters},
        {"abc", "abd", kErrInputMismatch},  // the confirmation is checked first
        {"abcdefgh", "", kErrInputMismatch},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(
            csv_output::checkInputPassword(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation), &message),
            c.code)
            << c.password;
        // Each refusal has its own text, checked along with its code; what the message holds after
        // kOk is left open.
        if (c.code == kErrPasswordLength) {
            EXPECT_EQ(message, "パスワードは8文字以上20文字以内で入力してください。(MEPCP120)");
        }
        if (c.code == kErrPasswordCharacters) {
            EXPECT_EQ(message, "パスワードは半角英数字と記号(\" 'を除く)で入力してください。(MEPCP121)");
        }
        if (c.code == kErrInputMismatch) {
            EXPECT_EQ(message, "入力されたパスワードが一致しません。(MEPCP107)");
        }
    }
}

TEST(CsvOutputRulesTest, WarningLinesAndFileNames) {
    // The item selects both the label and the first position that is lost: 41 for the address, 17
    // for the name and its kana. A family number of "0" or an empty one means the employee, so the
    // prefix is left out. An unknown item such as "9" still gives a line, with label and position
    // blank.
    const struct {
        const char* item;
        const char* family;
        const char* line;
    } cases[] = {
        {"3", "2", "家族情報2の住所は41文字以降が出力されません。(社員・管理番号：A01)"},
        {"3", "0", "住所は41文字以降が出力されません。(社員・管理番号：A01)"},
        {"3", "", "住所は41文字以降が出力されません。(社員・管理番号：A01)"},
        {"1", "1", "家族情報1の氏名は17文字以降が出力されません。(社員・管理番号：A01)"},
        {"2", "", "氏名カナは17文字以降が出力されません。(社員・管理番号：A01)"},
        {"9", "", "は文字以降が出力されません。(社員・管理番号：A01)"},
    };
    for (const auto& c : cases) {
        MyNumberEmployeeTatsuzinDataWarningData warning;
        warning.setControlNumber("A01");
        warning.setItemName(c.item);
        warning.setFamilyNum(c.family);
        EXPECT_EQ(csv_output::warningString(warning), c.line);
    }
    // The 59 seconds are dropped, not rounded: 9:05:59 becomes 0905. Two outputs within one minute
    // are therefore proposed under the same name.
    const QDateTime at(QDate(2024, 5, 1), QTime(9, 5, 59));
    EXPECT_EQ(csv_output::csvFileName(csv_output::kModeFixedA, at), "202405010905.csv");
    EXPECT_EQ(csv_output::csvFileName(csv_output::kModeTatsuzin, at), "202405010905.csv.tze");
}

class CsvOutputTest : public test::MyNumberFixture {
protected:
    void SetUp() override {
        test::MyNumberFixture::SetUp();
        folder_ = test::testRoot() + "/csv-out";
        // Emptied for each test, because filesInFolder has to show only what the test itself left
        // behind.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The hook is not a member of the fixture and would outlive the test, making the saves of
        // later tests fail.
        setSafeSaveFailureHook(nullptr);
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }
    // Opens the screen and waits for its first loading to end. The shown count comes from the ids
    // when there are some: three entries with a count of 0 show 3. With no ids, meaning every
    // employee, the count passed in is shown.
    std::shared_ptr<QVDZARP0240WindowController> openScreen(const std::vector<std::string>& ids, int count = 0) {
        auto screen = makeWindow<QVDZARP0240WindowController>();
        screen->setUserIdList(ids);
        screen->setTargetCnt(count);
        // Set before the screen is shown, so that no close is missed. The handler captures a plain
        // pointer; a shared one would make the screen own itself through its own handler.
        screen->setClosedEvent(closedTarget_,
                               [this, raw = screen.get()](const QVariant&) { closedWith_ = raw->getOpenFormId(); });
        screen->showSelf();
        EXPECT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
        return screen;
    }
    // The output ends with the screen closing, after a failed save as well as after a good one.
    void waitClosed(const QVDZARP0240WindowController& screen) {
        EXPECT_TRUE(test::spinUntil([&] { return screen.isClosed(); })) << "the output did not end";
    }
    // Takes the latest match, because the tax package's check and its export go to the same path.
    // Without a match the query is empty, so the comparison fails instead of reading past the end.
    static QUrlQuery lastBody(const std::string& pattern) {
        const auto found = requestsMatching(pattern);
        return found.empty() ? QUrlQuery() : QUrlQuery(QString::fromStdString(found.back().body));
    }
    // The bytes the service handed out last, which the saved file must equal.
    static std::string lastOutput() {
        return svc().withState([](fake::ServiceState& s) { return s.myNumber.lastOutput; });
    }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Declared before pickerScope, which refers to it and so has to be destroyed first.
    RecordingFolderPicker picker;
    ScopedFolderPicker pickerScope{picker};
    test::RecordingApplication app;
    std::string folder_;
    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    int closedWith_ = -1;
};

// Covers the modes that need no password. The combo box index is not what is sent: index 4 goes
// out as output_type 2. The mixed list of two employees and one family member must arrive whole
// and in its order.
TEST_F(CsvOutputTest, PlainModesSaveTheServedBytes) {
    const auto ids = addEmployees(2, 1);
    const std::string family =
        svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees.at(ids[0]).families.at(0).familyId; });
    // Each entry is an id and a kind, 1 for an employee and 2 for a family member.
    const std::vector<std::string> entries = {ids[0] + ",1", family + ",2", ids[1] + ",1"};
    struct Case {
        int mode;
        const char* outputType;
        const char* titleOutput;  // "" not sent
        const char* dataId;
    };
    const Case cases[] = {
        {1, "0", "", ""},
        {2, "1", "", ""},
        {4, "2", "1", "control_number,0,mynumber,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // app serves all cases, so the former case's progress has to go.
        app.progress.clear();
        closedWith_ = -1;
        auto screen = openScreen(entries);
        EXPECT_EQ(screen->lblTargetCount->text(), "3件");
        // No mode is chosen at the opening, so there is nothing to output yet.
        EXPECT_FALSE(screen->btnCsvOutput->isEnabled());
        screen->cbOutputMode->setCurrentIndex(c.mode);
        if (c.mode == 4) {
            // The saved choice of the service: control number and number.
            EXPECT_EQ(texts(screen->chooser(), Side::Right), (std::vector<std::string>{"社員・管理番号", "個人番号"}));
            screen->btnTitleOutput->setChecked(true);
            render(screen->window(), "QVDZARP0240Window-mode4");
        }
        ASSERT_TRUE(screen->btnCsvOutput->isEnabled());
        const std::string target = folder_ + "/out" + std::to_string(c.mode) + ".csv";
        // Queued before the press, since the save dialog is asked for during the click.
        picker.answerNext(QString::fromStdString(target));
        screen->btnCsvOutput_Click();
        waitClosed(*screen);
        const QUrlQuery body = lastBody("/service/qvd/mynumber/employee/csv/download");
        EXPECT_EQ(body.queryItemValue("output_type"), c.outputType);
        // queryItemValue gives an empty string for an item that is not there, which is how "not
        // sent" is compared.
        EXPECT_EQ(body.queryItemValue("title_output"), c.titleOutput);
        EXPECT_EQ(body.queryItemValue("data_id", QUrl::FullyDecoded), c.dataId);
        QStringList users;
        for (const auto& [key, value] : body.queryItems(QUrl::FullyDecoded)) {
            if (key == "user[]") users << value;
        }
        EXPECT_EQ(users, (QStringList{QString::fromStdString(entries[0]), QString::fromStdString(entries[1]),
                                      QString::fromStdString(entries[2])}));
        EXPECT_EQ(test::readWholeFile(target), lastOutput());
        // Without this, an empty file and an empty answer would pass as equal.
        EXPECT_FALSE(lastOutput().empty());
        // The file holds individual numbers, so only its owner may read or write it. The mask
        // leaves the permission bits alone.
        EXPECT_EQ(test::fileMode(target) & 0777, 0600);
        // 1 is the progress window opening, 5 the file saved.
        EXPECT_EQ(app.progress, (std::vector<int>{1, 5}));
        EXPECT_EQ(closedWith_, 0);
        ASSERT_EQ(picker.requests().back().kind, RecordingFolderPicker::Kind::SaveFile);
        // Twelve digits, from the year down to the minute, as csvFileName builds them.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{12}\\.csv$"))
                        .match(picker.requests().back().proposedName)
                        .hasMatch());
        finish(screen);
    }
    // No number the service served is in the log.
    EXPECT_EQ(logText().find("100000000001"), std::string::npos);
}

TEST_F(CsvOutputTest, AWriteThatFailsLeavesNoFile) {
    const auto ids = addEmployees(1);
    auto screen = openScreen({ids[0] + ",1"});
    screen->cbOutputMode->setCurrentIndex(1);
    // Fails the step that writes the temporary file. Afterwards the folder must be empty, with
    // neither the target nor a partly written file in it.
    setSafeSaveFailureHook([](SafeSaveStep step) { return step == SafeSaveStep::WriteTmp; });
    picker.answerNext(QString::fromStdString(folder_ + "/fails.csv"));
    screen->btnCsvOutput_Click();
    waitClosed(*screen);
    // The progress goes from opened to failed (4), and the user gets one message.
    EXPECT_EQ(app.progress, (std::vector<int>{1, 4}));
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(filesInFolder().empty());
    finish(screen);
}

TEST_F(CsvOutputTest, CancellingTheSaveDialogChangesNothing) {
    const auto ids = addEmployees(1);
    auto screen = openScreen({ids[0] + ",1"});
    screen->cbOutputMode->setCurrentIndex(2);
    picker.cancelNext();
    // Counted before the press, so that requests made while opening do not matter.
    const size_t before = svc().requests().size();
    screen->btnCsvOutput_Click();
    EXPECT_FALSE(screen->isClosed());
    // The dialog comes before the download: cancelling it sends no request and opens no progress
    // window.
    EXPECT_EQ(svc().requests().size(), before);
    EXPECT_TRUE(app.progress.empty());
    finish(screen);
}

// The output takes two presses. The first sends a data check, marked by export_warning 1, and
// saves nothing; if it finds warnings, the screen lists them and asks for a password. The second
// sends the export to the same path with export_warning 0, the check's request id and the
// password.
TEST_F(CsvOutputTest, TheTaxPackagesCheckPasswordAndFile) {
    // 25 employees whose addresses are too long, with birthdays.
    std::vector<std::string> entries;
    svc().withState([&](fake::ServiceState& s) {
        // 25 employees give more warnings than the 20 lines the screen shows.
        for (int i = 1; i <= 25; ++i) {
            fake::MyNumberEmployee e;
            e.employeeId = s.myNumber.nextId("E");
            e.controlNumber = "T" + std::to_string(100 + i);
            e.lastName = "長住";
            e.firstName = "所";
            e.birthday = "19800101";
            e.address = "東京都千代田区丸の内一丁目一番一号　とても長い名前のビルディング　二十五階　東棟受付前";
            e.myNumber = std::to_string(300000000000LL + i);
            entries.push_back(e.employeeId + ",1");
            s.myNumber.employeeOrder.push_back(e.employeeId);
            // Employees are entered in the order list and in the map, under the same id.
            s.myNumber.employees[e.employeeId] = e;
        }
        return 0;
    });
    auto screen = openScreen(entries);
    screen->cbOutputMode->setCurrentIndex(3);
    EXPECT_TRUE(screen->btnCsvOutput->isEnabled());
    screen->btnCsvOutput_Click();
    // A check that ends with warnings leaves the screen open, so this waits for idle and not for
    // the close.
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
    const QUrlQuery check = lastBody("/service/qvd/mynumber/employee/tatsuzin_csv/download");
    EXPECT_EQ(check.queryItemValue("export_warning"), "1");
    EXPECT_EQ(screen->tatsuzinStatus(), 1);
    const QStringList lines = screen->tvErrorMessage->toPlainText().split(QLatin1Char('\n'));
    // Only the first 20 of 25 warnings are shown, T101 to T120, and a tip tells the user that the
    // list is cut.
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0].toStdString(), "住所は41文字以降が出力されません。(社員・管理番号：T101)");
    EXPECT_EQ(lines[19].toStdString(), "住所は41文字以降が出力されません。(社員・管理番号：T120)");
    EXPECT_FALSE(screen->lblTop20TipMessage->isHidden());
    EXPECT_FALSE(screen->vInputPasswordView->isHidden());
    // Off since the check, which moved the status to 1: the fields and the agreement are still
    // empty.
    EXPECT_FALSE(screen->btnCsvOutput->isEnabled());

    // The password table's faults stop the output.
    screen->tvPassword->setString(QStringLiteral("short"));
    screen->tvRetryPassword->setString(QStringLiteral("short"));
    screen->chkAgrement->setChecked(true);
    // The button only asks whether both fields are filled and the box is ticked. The five
    // characters of "short" pass here and are refused on the press, with one message and the
    // screen still open.
    EXPECT_TRUE(screen->btnCsvOutput->isEnabled());
    render(screen->window(), "QVDZARP0240Window-mode3");
    screen->btnCsvOutput_Click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_FALSE(screen->isClosed());

    // Leaving the mode and coming back: the entry is empty again.
    screen->cbOutputMode->setCurrentIndex(1);
    screen->cbOutputMode->setCurrentIndex(3);
    EXPECT_TRUE(screen->tvPassword->string().isEmpty());
    EXPECT_FALSE(screen->chkAgrement->isChecked());
    // The check's result outlives the change of mode: the password view is back without a second
    // check.
    EXPECT_FALSE(screen->vInputPasswordView->isHidden());

    screen->tvPassword->setString(QStringLiteral("Pass-word1"));
    screen->tvRetryPassword->setString(QStringLiteral("Pass-word1"));
    screen->chkAgrement->setChecked(true);
    const std::string target = folder_ + "/tax.csv.tze";
    picker.answerNext(QString::fromStdString(target));
    screen->btnCsvOutput_Click();
    // Both fields are emptied as the output starts.
    EXPECT_TRUE(screen->tvPassword->string().isEmpty());
    EXPECT_TRUE(screen->tvRetryPassword->string().isEmpty());
    waitClosed(*screen);
    // The same path as the check, but by now the latest request there is the export.
    const QUrlQuery exported = lastBody("/service/qvd/mynumber/employee/tatsuzin_csv/download");
    EXPECT_EQ(exported.queryItemValue("export_warning"), "0");
    // Ties the export to the data that was checked.
    EXPECT_EQ(exported.queryItemValue("request_id").toStdString(), screen->tatsuzinDataRequestId());
    EXPECT_EQ(exported.queryItemValue("password", QUrl::FullyDecoded), "Pass-word1");
    EXPECT_EQ(test::readWholeFile(target), lastOutput());
    EXPECT_EQ(lastOutput().substr(0, 4), "TZE1");
    EXPECT_TRUE(picker.requests().back().proposedName.endsWith(QStringLiteral(".csv.tze")));
    EXPECT_EQ(app.progress, (std::vector<int>{1, 5}));
    // The password goes out in the request and must not reach the log.
    EXPECT_EQ(logText().find("Pass-word1"), std::string::npos);
    finish(screen);
}

TEST_F(CsvOutputTest, DataChecksThatCannotGoOn) {
    svc().withState([](fake::ServiceState& s) {
        fake::MyNumberEmployee e;
        e.employeeId = "EX";
        e.controlNumber = "A-0001";  // not letters and digits
        s.myNumber.employeeOrder.push_back(e.employeeId);
        s.myNumber.employees[e.employeeId] = e;
        return 0;
    });
    // A status of 0 places no fault: the service itself answers for the control number with a
    // hyphen. That and 409 with 145 close the screen with 46, and 409 with 130 closes it with 0. A
    // 500 leaves it open with status -1, at which OutputButton expects the button on, so the check
    // can be started again.
    const struct {
        int status, error;
        int closedWith;
        bool closes;
    } cases[] = {{0, 0, 46, true}, {409, 145, 46, true}, {409, 130, 0, true}, {500, -1, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        prompter.clear();
        // Stays at -1 when the screen does not close, as the last case expects.
        closedWith_ = -1;
        auto screen = openScreen({"EX,1"});
        screen->cbOutputMode->setCurrentIndex(3);
        if (c.status != 0) {
            svc().injectFault("/service/qvd/mynumber/employee/tatsuzin_csv/download", 1,
                              statusFault(c.status, c.error));
        }
        screen->btnCsvOutput_Click();
        ASSERT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
        EXPECT_EQ(screen->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        // An ASSERT, because the last message is read next.
        ASSERT_EQ(prompter.count(), 1);
        if (c.status == 0) {
            EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("(社員・管理番号：A-0001)")))
                << prompter.last().text.toStdString();
        }
        if (!c.closes) {
            EXPECT_EQ(screen->tatsuzinStatus(), -1);
        }
        finish(screen);
    }
}

// The controls a reader sees, in window coordinates: the groups are
// looked into, everything else counts whole.
void shownControls(QWidget* parent, QWidget* window, std::vector<QWidget*>* shown) {
    // Direct children only: those of a group are reached by the recursion and would otherwise be
    // listed twice.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A control inside a hidden group is not visible either, so controls of other modes drop
        // out here.
        if (!child->isVisible()) continue;
        // Compares the exact class name, because a cast to QWidget would succeed for every
        // control. A plain QWidget is a group to look into; a derived class such as a label counts
        // as one control.
        if (std::string(child->metaObject()->className()) == "QWidget") {
            shownControls(child, window, shown);
        } else {
            shown->push_back(child);
        }
    }
}

// From its opening on, and in every mode, no two controls of the screen
// are drawn over each other.
TEST_F(CsvOutputTest, NoControlsDrawnOverEachOther) {
    const auto ids = addEmployees(1);
    auto screen = openScreen({ids[0] + ",1"});
    // No mode comes first and last: once as the screen opens and once on returning from the column
    // mode, where leftover controls would show.
    for (const int mode : {csv_output::kModeNone, csv_output::kModeFixedA, csv_output::kModeFixedB,
                           csv_output::kModeTatsuzin, csv_output::kModeColumns, csv_output::kModeNone}) {
        SCOPED_TRACE(mode);
        if (mode != screen->cbOutputMode->currentIndex()) screen->cbOutputMode->setCurrentIndex(mode);
        QWidget* window = screen->window();
        std::vector<QWidget*> shown;
        shownControls(window, window, &shown);
        // Makes sure that controls were found at all; with an empty list the loops below would
        // pass unnoticed.
        EXPECT_GE(shown.size(), 8u);
        for (size_t i = 0; i < shown.size(); ++i) {
            // Positions are relative to the parent, so controls from different groups can be
            // compared only after mapping to the window.
            const QRect a(shown[i]->mapTo(window, QPoint(0, 0)), shown[i]->size());
            // Starting at i + 1 compares each pair once and no control with itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const QRect b(shown[j]->mapTo(window, QPoint(0, 0)), shown[j]->size());
                // Controls that merely touch do not intersect; they have to share at least one
                // pixel.
                EXPECT_FALSE(a.intersects(b))
                    << shown[i]->metaObject()->className() << " " << shown[i]->objectName().toStdString() << " at ("
                    << a.x() << "," << a.y() << " " << a.width() << "x" << a.height() << ") and "
                    << shown[j]->metaObject()->className() << " at (" << b.x() << "," << b.y() << " " << b.width()
                    << "x" << b.height() << ")";
            }
        }
        if (mode == csv_output::kModeNone) render(window, "QVDZARP0240Window-open");
    }
    finish(screen);
}

TEST_F(CsvOutputTest, TheTargetCountOfEveryEmployee) {
    // With no ids the label can take its number only from the count passed in.
    auto screen = openScreen({}, 2500);
    EXPECT_EQ(screen->lblTargetCount->text(), "2500件");
    screen->btnClose_Click();
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(closedWith_, 0);
    finish(screen);
}

// Every employee: the request names nobody (one empty "user[]") and the
// file holds a row for each employee and family member the service keeps.
TEST_F(CsvOutputTest, EveryEmployeesFileHoldsEveryRow) {
    addEmployees(3, 2);
    // Counted from the service's own state, one row for each employee plus one for each family
    // member. Three employees with two family members each make 9.
    const auto [employees, rows] = svc().withState([](fake::ServiceState& s) {
        size_t count = 0;
        for (const auto& [id, employee] : s.myNumber.employees) count += 1 + employee.families.size();
        return std::make_pair(s.myNumber.employees.size(), count);
    });
    auto screen = openScreen({}, static_cast<int>(employees));
    screen->cbOutputMode->setCurrentIndex(csv_output::kModeFixedA);
    const std::string target = folder_ + "/all.csv";
    picker.answerNext(QString::fromStdString(target));
    screen->btnCsvOutput_Click();
    waitClosed(*screen);
    // The whole body is compared, so that an extra item such as title_output would be noticed too.
    EXPECT_EQ(requestsMatching("/service/qvd/mynumber/employee/csv/download").back().body, "output_type=0&user[]=");
    const std::string csv = test::readWholeFile(target);
    // The file starts with the UTF-8 byte order mark; searching backwards from position 0 can
    // match only at the very start.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    // Line ends equal the rows exactly, so this mode writes no title line and ends its last row
    // with a line break.
    EXPECT_EQ(static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')), rows);
    for (const char* number : {"C10001", "C10002", "C10003"}) {
        EXPECT_NE(csv.find(number), std::string::npos) << number;
    }
    finish(screen);
}

}  // namespace
}  // namespace tenmori
