// The employee CSV import: the texts of refused rows, the file choice and
// its check, the import with its error panel, and the completion.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <map>

#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/ResultCodes.h"
#include "mynumber/csv/EmployeeCsvErrorMessages.h"
#include "mynumber/csv/QVDZARP0220WindowController.h"
#include "mynumber/csv/QVDZARP0221WindowController.h"
#include "mynumber/csv/QVDZARP0222WindowController.h"
#include "mynumber/employees/RegistrationSupport.h"
#include "platform/ui/FolderPicker.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

// Tests the employee CSV import from the wording of a single refused row up to the whole chain of
// screens. The message tests fill an error list directly and compare the text made from it. The
// screen tests share a fixture that writes a file, answers the folder picker with it, clicks
// through the file check to the import screen and then executes. What arrives is judged on both
// sides: the labels, panel and prompts of the screens, and the requests and employees held by the
// fake service. The steps depend on each other, so an import screen exists only after a passed
// check, and a completion screen only after an accepted import.
struct RefusedRow {
    std::string line, controlKind, kind, status, familyNum;
};

std::string listedText(const std::vector<RefusedRow>& rows) {
    MyNumberEmployeeImportCSVErrorList list;
    for (const RefusedRow& row : rows) {
        MyNumberEmployeeImportCSVErrorData error;
        error.setErrorLine(row.line.c_str());
        error.setControlKind(row.controlKind.c_str());
        error.setErrorKind(row.kind.c_str());
        error.setErrorStatus(row.status.c_str());
        error.setFamilyNum(row.familyNum.c_str());
        list.addMyNumberEmployeeImportCSVErrorData(&error);
    }
    return employee_csv::createErrorMessage(list);
}

// Status, kind and control kind of a refused row to its text.
TEST(EmployeeCsvErrorMessages, TextOfEachRefusedRow) {
    // The text depends on the combination, not on the status alone: status 3 gives the 12-digit
    // text for kind 6 but the 256-character text for kind 7, and kind 2 with status 15 speaks of
    // family information because the control kind is 1. Combinations with no text of their own,
    // such as status 14 or control kind 2, expect "".
    const struct {
        RefusedRow row;
        const char* text;  // after "・"; "" when none
    } cases[] = {
        {{"5", "0", "6", "3", ""}, "個人番号は12桁で入力してください。(5行目)"},
        {{"7", "0", "7", "3", ""}, "メールアドレスは256文字以内で入力してください。(7行目)"},
        {{"3", "1", "5", "6", "2"}, "家族情報2の氏名カナ(名)は全角カタカナで入力してください。(3行目)"},
        {{"2", "0", "1", "0", ""}, "社員・管理番号は必ず入力してください。(2行目)"},
        {{"2", "0", "1", "x", ""}, "社員・管理番号は必ず入力してください。(2行目)"},
        {{"4", "0", "0", "1", ""}, "区分は半角数字の1か2を入力してください。(4行目)"},
        {{"4", "0", "6", "1", ""}, "個人番号は半角数字で入力してください。(4行目)"},
        {{"6", "0", "8", "2", ""}, "住所に\"(ダブルクォーテーション)と,(カンマ)は使えません。(6行目)"},
        {{"8", "0", "1", "4", ""}, "CSVファイル内に同じ社員・管理番号が存在しています。(8行目)"},
        {{"8", "0", "1", "5", ""}, "入力された社員・管理番号は、既に登録されています。(8行目)"},
        {{"9", "0", "2", "8", ""}, "氏名(姓)が正しくありません。(9行目)"},
        {{"9", "0", "4", "9", ""}, "氏名カナ(姓)は全角カタカナで入力してください。(9行目)"},
        {{"9", "0", "3", "9", ""}, "氏名(名)に\"(ダブルクォーテーション)と,(カンマ)は使えません。(9行目)"},
        {{"10", "0", "7", "10", ""},
         "メールアドレスはメールアドレス形式（user@example.com等）で入力してください。(10行目)"},
        {{"10", "0", "8", "10", ""}, ""},
        {{"11", "1", "9", "12", "1"}, "家族情報1の生年月日を正しく入力してください。(11行目)"},
        {{"12", "0", "11", "13", ""}, "CSVファイルの形式が正しくありません。(12行目)"},
        {{"12", "0", "10", "13", ""}, ""},
        {{"13", "0", "10", "15", ""}, "個人事業主の場合、部署は登録できません。(13行目)"},
        {{"13", "1", "2", "15", "1"}, "個人事業主の場合、家族情報は登録できません。(13行目)"},
        {{"14", "0", "1", "14", ""}, ""},
        {{"14", "0", "1", "16", ""}, ""},
        {{"14", "0", "1", "-1", ""}, ""},
        {{"14", "2", "1", "0", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.line + "/" + c.row.kind + "/" + c.row.status);
        // The whole string is compared, so a single row must produce no line break after it, and a
        // row without a text still leaves its "・".
        EXPECT_EQ(listedText({c.row}), std::string("・") + c.text);
    }
}

TEST(EmployeeCsvErrorMessages, TwentyLinesAtMost) {
    // None, one, exactly the limit and above it: 25 rows must give 20 lines ending with "(20行目)",
    // so the first rows are kept and the later ones dropped.
    for (const int rows : {0, 1, 20, 25}) {
        SCOPED_TRACE(rows);
        std::vector<RefusedRow> refused;
        for (int i = 1; i <= rows; ++i) refused.push_back({std::to_string(i), "0", "1", "0", ""});
        const std::string text = listedText(refused);
        // Splitting an empty text would otherwise give one empty part, and the case of 0 rows
        // would count 1 line.
        const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), std::min(rows, 20));
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("・"))) << line.toStdString();
        }
        // `last()` needs a non-empty list, so the case of 0 rows must stay out.
        if (rows > 0) {
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("(%1行目)").arg(std::min(rows, 20))));
        }
    }
}

// Drives the real screens by clicking their buttons, with a recording picker in place of the file
// dialog. Tests call `chooseAndCheck` first and pass the import screen it returns to `execute`.
class CsvImportTest : public test::RegistrationFixture {
protected:
    void SetUp() override {
        test::RegistrationFixture::SetUp();
        pickerScope_ = std::make_unique<ScopedFolderPicker>(picker_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the file screen is finished while the picker is still
        // installed, and the base fixture goes last.
        finish(files_);
        pickerScope_.reset();
        test::RegistrationFixture::TearDown();
    }
    // The file screen with `bytes` chosen and checked; the import screen when
    // the check passed.
    QVDZARP0221WindowController* chooseAndCheck(const std::string& bytes) {
        const std::string path = folder_.file("employees" + std::to_string(++fileNumber_) + ".csv");
        test::writeWholeFile(path, bytes);
        // The file screen is opened once per test and reused, so a test that chooses a second file
        // must first come back to it with the import screen's Back button.
        if (files_ == nullptr) files_ = openScreen<QVDZARP0220WindowController>(mynumber::kFormRegistrationMenu);
        // The answer has to be queued before the click that asks for it.
        picker_.answerNext(QString::fromStdString(path));
        files_->btnSelectFromPC->click();
        EXPECT_EQ(files_->txtCSVFilePath->text(), QString::fromStdString(path));
        EXPECT_TRUE(files_->btnNext->isEnabled());
        files_->btnNext->click();
        // The check finishes after the click returns, so wait for the busy flag to drop and let
        // pending events run before looking for the next screen.
        EXPECT_TRUE(test::spinUntil([&] { return !files_->isAnalyzeCSVDataBusy(); }));
        test::settleEvents();
        // Null when the check refused the file, as there is then no import screen; callers test
        // for it before use.
        return dynamic_cast<QVDZARP0221WindowController*>(files_->zarp0221Window());
    }
    // A complete row has seven fields; with `complete` false the mail address is left out and the
    // row ends after six, which the service refuses as a wrong format. The prefix keeps the
    // control numbers of different files apart.
    static std::string rows(int count, const std::string& prefix, bool complete = true) {
        std::string csv;
        for (int i = 1; i <= count; ++i) {
            csv += "1," + prefix + std::to_string(i) + ",山田,太郎,ヤマダ,タロウ";
            csv += complete ? ",t" + std::to_string(i) + "@example.jp\r\n" : "\r\n";
        }
        return csv;
    }
    void execute(QVDZARP0221WindowController* import) {
        import->btnExecute->click();
        // A timeout here leaves only this helper, not the calling test, whose own checks still
        // run.
        ASSERT_TRUE(test::spinUntil([&] { return !import->isImportCSVBusy(); }));
        test::settleEvents();
    }

    RecordingFolderPicker picker_;
    // Declared after `picker_`, so it is destroyed before the picker it was built from.
    std::unique_ptr<ScopedFolderPicker> pickerScope_;
    test::TempDir folder_;
    int fileNumber_ = 0;
    std::shared_ptr<QVDZARP0220WindowController> files_;
};

// The file check: Shift-JIS is accepted and counted; blanks only and bytes
// of neither encoding are refused before any request.
TEST_F(CsvImportTest, FileCheck) {
    // "山田" in Shift-JIS.
    const std::string sjis = "\x8E\x52\x93\x63";
    // The counts leave out empty lines, so the Shift-JIS file with a bare CR LF between its rows
    // still shows 2. The bytes E3 80 80 are a full-width space in UTF-8 and count as blank.
    const struct {
        const char* name;
        std::string bytes;
        int code;  // 0: the import screen opens
        const char* count;
    } cases[] = {
        {"Shift-JIS", "0,K1," + sjis + "\r\n\r\n0,K2," + sjis + "\r\n", 0, "2"},
        {"LF", "0,K1\n0,K2\n\n", 0, "2"},
        {"blanks only", "\r\n \r\n\xE3\x80\x80\n", 3335, nullptr},
        {"neither encoding", "0,K1,\x81\x20\n", 1106, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts pile up across cases; clearing them lets each case compare its own codes
        // exactly.
        prompter.clear();
        QVDZARP0221WindowController* import = chooseAndCheck(c.bytes);
        if (c.code == 0) {
            ASSERT_NE(import, nullptr);
            EXPECT_EQ(import->lblImportDataCount->text(), QString::fromLatin1(c.count));
            EXPECT_TRUE(import->btnExecute->isEnabled());
            // The file screen is hidden, not closed, while the import screen is open. Back must
            // show it again and drop the import screen, or the next case could not choose its
            // file.
            EXPECT_TRUE(files_->window()->isHidden());
            import->btnBack->click();
            test::settleEvents();
            EXPECT_FALSE(files_->window()->isHidden());
            EXPECT_EQ(files_->zarp0221Window(), nullptr);
            EXPECT_EQ(prompter.count(), 0);
        } else {
            EXPECT_EQ(import, nullptr);
            EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        }
    }
    ASSERT_FALSE(picker_.requests().empty());
    EXPECT_EQ(picker_.requests()[0].filter, QStringLiteral("CSV (*.csv)"));
    EXPECT_FALSE(picker_.requests()[0].multiple);
    // Execute is never clicked here, so even the accepted files must have sent no import.
    EXPECT_TRUE(imports().empty());
    files_->btnBack->click();
    EXPECT_EQ(closedWith_, mynumber::kFormRegistrationMenu);
}

// A two-row import: the completion shows the count and leads to the list.
TEST_F(CsvImportTest, ImportAndCompletion) {
    QVDZARP0221WindowController* import = chooseAndCheck(rows(2, "N"));
    ASSERT_NE(import, nullptr);
    execute(import);
    auto* completion = dynamic_cast<QVDZARP0222WindowController*>(import->zarp0222Window());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->lblImportedDataCount->text(), QStringLiteral("2"));
    ASSERT_EQ(imports().size(), 1u);
    EXPECT_EQ(svc().withState([](fake::ServiceState& s) { return s.myNumber.employees.size(); }), 2u);
    // Leaving from the completion closes the file screen beneath as well, and the employee list is
    // the form it reports on closing.
    completion->btnGoToZARP0050->click();
    test::settleEvents();
    EXPECT_TRUE(files_->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(closedParent_);
}

// What the service says about each refused row, as the panel shows it,
// and the kind of the employees it took: 区分 1 an employee, 2 a sole
// proprietor.
TEST_F(CsvImportTest, ReasonsAndKinds) {
    // Puts an employee numbered T1 into the service's state before any import, for the case of a
    // number already registered.
    svc().withState([](fake::ServiceState& s) {
        fake::MyNumberEmployee taken;
        taken.employeeId = s.myNumber.nextId("E");
        taken.controlNumber = "T1";
        s.myNumber.employeeOrder.push_back(taken.employeeId);
        s.myNumber.employees[taken.employeeId] = taken;
        return 0;
    });
    // Starts with a comma, so a row needs just its kind and number in front. "1" plus "," plus
    // this gives "1,,山田,…", where the control number is empty.
    const std::string rest = ",山田,太郎,ヤマダ,タロウ,y@example.jp\r\n";
    const struct {
        const char* name;
        std::string row;
        const char* reason;  // the panel's line; null: taken
    } cases[] = {
        {"a column missing", "1,M1,山田,太郎,ヤマダ,タロウ\r\n", "CSVファイルの形式が正しくありません。(2行目)"},
        {"no control number", "1" + std::string(",") + rest, "社員・管理番号は必ず入力してください。(2行目)"},
        {"no last name", "1,M2,,太郎,ヤマダ,タロウ,y@example.jp\r\n", "氏名(姓)は必ず入力してください。(2行目)"},
        {"区分 0", "0,M3" + rest, "区分は半角数字の1か2を入力してください。(2行目)"},
        {"the number twice in the file", "1,K1" + rest, "CSVファイル内に同じ社員・管理番号が存在しています。(2行目)"},
        {"the number registered", "1,T1" + rest, "入力された社員・管理番号は、既に登録されています。(2行目)"},
        {"an employee and a sole proprietor", "2,K2" + rest, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        QVDZARP0221WindowController* import = chooseAndCheck("1,K1" + rest + c.row);
        ASSERT_NE(import, nullptr);
        execute(import);
        EXPECT_EQ(prompter.count(), 0);
        if (c.reason != nullptr) {
            // Equality with a single line also shows that the valid first row is not listed.
            EXPECT_EQ(import->lblErrorDetail->toPlainText(), QStringLiteral("・") + QString::fromUtf8(c.reason));
            EXPECT_EQ(import->zarp0222Window(), nullptr);
            import->btnBack->click();
            test::settleEvents();
            continue;
        }
        ASSERT_NE(import->zarp0222Window(), nullptr);
        const auto kinds = svc().withState([](fake::ServiceState& s) {
            std::map<std::string, std::string> byNumber;
            for (const auto& [id, employee] : s.myNumber.employees)
                byNumber[employee.controlNumber] = employee.controlType;
            return byNumber;
        });
        // The stored type is one below the 区分 of the file: 1 becomes "0" and 2 becomes "1".
        EXPECT_EQ(kinds.at("K1"), "0");
        EXPECT_EQ(kinds.at("K2"), "1");
    }
}

// Refused rows fill the panel (twenty at most, the note above twenty) and
// leave Execute disabled.
TEST_F(CsvImportTest, RefusedRowsPanel) {
    // Both sides of the limit: the panel holds 20 lines either way, and the note appears for 25
    // but not for 20.
    for (const int refused : {20, 25}) {
        SCOPED_TRACE(refused);
        QVDZARP0221WindowController* import = chooseAndCheck(rows(refused, "R" + std::to_string(refused), false));
        ASSERT_NE(import, nullptr);
        execute(import);
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(import->zarp0222Window(), nullptr);
        EXPECT_FALSE(import->lblErrorDetail->isHidden());
        EXPECT_EQ(import->lblMsgErrShowTop20->isHidden(), refused <= 20);
        EXPECT_FALSE(import->btnExecute->isEnabled());
        // Empty parts are kept here, so a line break at the end of the panel would make 21 and
        // fail.
        const QStringList lines = import->lblErrorDetail->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), 20);
        EXPECT_EQ(lines.first(), QStringLiteral("・CSVファイルの形式が正しくありません。(1行目)"));
        if (refused == 25) render(import->window(), "QVDZARP0221Window-errors");
        import->btnBack->click();
        test::settleEvents();
    }
}

// A file above 2 MiB with fewer rows than the service takes is imported
// whole: it is neither cut nor refused with the row limit's message.
TEST_F(CsvImportTest, ALargeFileWithFewRowsGoesWhole) {
    std::string big;
    int count = 0;
    // Each row takes a little over 1,050 bytes, nearly all of it the mail address, so passing 3
    // MiB needs just under 3,000 rows.
    while (big.size() <= 3u * 1024 * 1024) {
        ++count;
        big +=
            "1,BIG" + std::to_string(count) + ",山田,太郎,ヤマダ,タロウ," + std::string(1000, 'm') + "@example.jp\r\n";
    }
    // Guards the premise: should the rows become shorter, the file could reach the row limit and
    // the test would no longer be about size alone.
    ASSERT_LT(count, 5000);
    QVDZARP0221WindowController* import = chooseAndCheck(big);
    ASSERT_NE(import, nullptr);
    execute(import);
    EXPECT_EQ(prompter.codes(), std::vector<int>());
    auto* completion = dynamic_cast<QVDZARP0222WindowController*>(import->zarp0222Window());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->lblImportedDataCount->text(), QString::number(count));
    const auto sent = imports();
    ASSERT_EQ(sent.size(), 1u);
    bool whole = false;
    // The uploaded part must equal the file byte for byte; a correct employee count alone would
    // not show that. Keeping the result in a bool also keeps megabytes of text out of a failure
    // message.
    for (const auto& part : sent[0].parts) whole = whole || (part.name == "upload_file" && part.content == big);
    EXPECT_TRUE(whole);
    EXPECT_EQ(svc().withState([](fake::ServiceState& s) { return s.myNumber.employees.size(); }),
              static_cast<size_t>(count));
}

// Rows refused without a single row named count as a system error.
TEST_F(CsvImportTest, RefusalsWithoutRows) {
    QVDZARP0221WindowController* import = chooseAndCheck(rows(2, "E"));
    ASSERT_NE(import, nullptr);
    // A 409 answer whose body lists zero errors: the import is refused, yet there is no row to put
    // in the panel.
    fake::Fault noRows;
    noRows.status = 409;
    noRows.errorCode = 133;
    noRows.body = "<errors count=\"0\">\n</errors>\n";
    svc().injectFault("/service/qvd/mynumber/employee/csv/import", 1, noRows);
    execute(import);
    // With nothing to list, the user gets a prompt instead of the panel, while Execute is disabled
    // just as after refused rows.
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSystem});
    EXPECT_EQ(import->zarp0222Window(), nullptr);
    EXPECT_FALSE(import->btnExecute->isEnabled());
    EXPECT_TRUE(import->lblErrorDetail->isHidden());
    EXPECT_NE(logText().find("error_count"), std::string::npos);
}

}  // namespace
}  // namespace tenmori
