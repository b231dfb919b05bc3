// The rules of the auto-delete setting screens that need no window.
#include <gtest/gtest.h>

#include "autodelete/AutoDeleteRules.h"
#include "core/ResultCodes.h"

namespace tenmori::autodelete {
namespace {

// Fills the date side of the input and leaves the day-count fields at their defaults. The accepted
// dates in the table below carry no day text, so they pass only while that default keeps the day
// count unchecked.
RuleInput uniformDate(const char* year, const char* month, const char* day) {
    RuleInput input;
    input.uniform = true;
    input.year = QString::fromUtf8(year);
    input.month = QString::fromUtf8(month);
    input.day = QString::fromUtf8(day);
    // Selects a retention period by default; the projection test overwrites this with its own
    // index.
    input.yearsIndex = 1;
    return input;
}

// The mirror case: only the day count is filled in. Going through UTF-8 lets a row carry
// full-width digits as well as ASCII.
RuleInput dayCount(const char* text) {
    RuleInput input;
    input.days = true;
    input.dayText = QString::fromUtf8(text);
    return input;
}

TEST(AutoDeleteRules, ChecksOfNextInTheirOrder) {
    // A fixed day keeps the boundaries stable. With 2020-06-01 the accepted range runs from
    // 2019-06-01 to 2021-06-01, both ends included, and the rows step one day past each end.
    const QDate today(2020, 6, 1);
    const struct {
        const char* name;
        RuleInput input;
        int code;
        // An accepted input must leave this empty, so kOk rows expect "".
        const char* message;
    } cases[] = {
        {"a day february lacks", uniformDate("2021", "02", "30"), kErrAutoDeleteDateInvalid,
         "カウント開始日を正しく入力してください。(MEPCN008)"},
        {"an unselected list", uniformDate("2020", "", "01"), kErrAutoDeleteDateInvalid,
         "カウント開始日を正しく入力してください。(MEPCN008)"},
        {"a year ahead", uniformDate("2021", "06", "01"), kOk, ""},
        {"a year and a day ahead", uniformDate("2021", "06", "02"), kErrAutoDeleteDateRange,
         "カウント開始日は本日より1年以内で選択してください。(MEPCN009)"},
        {"a year ago", uniformDate("2019", "06", "01"), kOk, ""},
        {"a year and a day ago", uniformDate("2019", "05", "31"), kErrAutoDeleteDateRange,
         "カウント開始日は本日より1年以内で選択してください。(MEPCN009)"},
        {"3000 days", dayCount("3000"), kOk, ""},
        {"0012 days", dayCount("0012"), kOk, ""},
        {"3001 days", dayCount("3001"), kErrAutoDeleteDayCount, "日数指定は1～3000の間で入力してください。(MEPCN010)"},
        {"0 days", dayCount("0"), kErrAutoDeleteDayCount, "日数指定は1～3000の間で入力してください。(MEPCN010)"},
        {"no days", dayCount(""), kErrAutoDeleteDayCount, "日数指定は1～3000の間で入力してください。(MEPCN010)"},
        {"12a days", dayCount("12a"), kErrAutoDeleteDayCount, "日数指定は1～3000の間で入力してください。(MEPCN010)"},
        {"a blank before 12", dayCount(" 12"), kErrAutoDeleteDayCount,
         "日数指定は1～3000の間で入力してください。(MEPCN010)"},
        {"full-width digits", dayCount("１２"), kErrAutoDeleteDayCount,
         "日数指定は1～3000の間で入力してください。(MEPCN010)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that text from one failing row cannot show up in the next.
        QString message;
        EXPECT_EQ(checkRuleInput(c.input, today, &message), c.code);
        EXPECT_EQ(message.toStdString(), c.message);
    }
    // The date is checked before the day count.
    RuleInput both = uniformDate("2021", "02", "30");
    // A count of 0 is refused on its own in the table, so both parts are now wrong and the
    // returned code shows which check ran first.
    both.days = true;
    both.dayText = QStringLiteral("0");
    QString message;
    EXPECT_EQ(checkRuleInput(both, today, &message), kErrAutoDeleteDateInvalid);
}

TEST(AutoDeleteRules, ProjectedDeletionDate) {
    const struct {
        const char* name;
        bool uniform;
        bool days;
        // The index doubles as the number of years: 3 moves 2020-04-01 to 2023-04-01, and the text
        // names the following day, 04-02. Index 0 means nothing is chosen and gives no date.
        int yearsIndex;
        // Ten days lead to 2020-04-11, shown as 04-12. Blanks around the number are tolerated
        // here, although checkRuleInput refuses a leading one.
        const char* dayText;
        const char* expected;  // "" when none
    } cases[] = {
        {"three years", true, false, 3, "", "※2023年04月02日に削除されます。"},
        {"ten days", true, true, 0, "10", "※2020年04月12日に削除されます。"},
        {"ten days with blanks", true, true, 0, " 10 ", "※2020年04月12日に削除されます。"},
        {"years without a choice", true, false, 0, "", ""},
        {"days out of range", true, true, 0, "3001", ""},
        {"each file's save date", false, false, 3, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleInput input = uniformDate("2020", "04", "01");
        // Replaces the true set by uniformDate; when false, no date is projected even with a start
        // date and three years present.
        input.uniform = c.uniform;
        input.days = c.days;
        input.yearsIndex = c.yearsIndex;
        input.dayText = QString::fromUtf8(c.dayText);
        const std::optional<QDate> date = projectedDeleteDate(input);
        EXPECT_EQ(date ? deleteRunDateText(*date).toStdString() : std::string(), c.expected);
    }
}

TEST(AutoDeleteRules, StoredValuesNeverIndexPastTheLists) {
    // In 2020 the year list offers 2015 to 2021: seven entries.
    EXPECT_EQ(countYearEntries(2020).size(), 7);
    EXPECT_EQ(countYearEntries(2020).front(), QStringLiteral("2015"));
    EXPECT_EQ(countYearEntries(2020).back(), QStringLiteral("2021"));
    const struct {
        const char* stored;
        bool found;
        // Positions count from zero: 2021 is entry 6 of a list starting at 2015, December is 11
        // and the 31st is 30. Rows with found false never have these compared.
        int year, month, day;
    } dates[] = {
        {"2015/01/01", true, 0, 0, 0},  {"2021/12/31", true, 6, 11, 30},
        {"2014/12/31", false, 0, 0, 0}, {"2022/01/01", false, 0, 0, 0},
        {"2020/13/01", false, 0, 0, 0}, {"2020/01/32", false, 0, 0, 0},
        {"2020/01", false, 0, 0, 0},    {"", false, 0, 0, 0},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.stored);
        // The 7 is the length of the year list, so 2022 would land on index 7, one past the last
        // entry, and must give no result.
        const auto indexes = countDateIndexes(QString::fromUtf8(c.stored), 7);
        ASSERT_EQ(indexes.has_value(), c.found);
        // Keeps the dereferences below away from an empty optional.
        if (!indexes) continue;
        EXPECT_EQ(indexes->year, c.year);
        EXPECT_EQ(indexes->month, c.month);
        EXPECT_EQ(indexes->day, c.day);
    }
    EXPECT_EQ(retentionYearsIndex(QStringLiteral("5")), 5);
    EXPECT_EQ(retentionYearsIndex(QStringLiteral("8")), 8);
    // 8 is the last accepted index; one above it, a negative and a number too large for a 32-bit
    // int must all yield no value instead of a clamped or wrapped index.
    EXPECT_FALSE(retentionYearsIndex(QStringLiteral("9")).has_value());
    EXPECT_FALSE(retentionYearsIndex(QStringLiteral("-1")).has_value());
    EXPECT_FALSE(retentionYearsIndex(QStringLiteral("99999999999")).has_value());
}

TEST(AutoDeleteRules, TextsOfTheFilesTable) {
    // The folder part of a path is what stands before its last "/", also
    // when a folder's name holds the file's name, shown without the leading
    // "//" of a service path.
    const struct {
        const char* path;
        // Only a double slash is dropped: a path starting with a single one keeps it. A bare file
        // name has no folder part and gives an empty text.
        const char* place;
    } places[] = {
        {"//マイフォルダ/資料/report.pdf", "マイフォルダ/資料"},
        {"//マイフォルダ/report.pdf資料/report.pdf", "マイフォルダ/report.pdf資料"},
        {"//マイフォルダ/report.pdf", "マイフォルダ"},
        {"//グループフォルダ/営業/見積.xlsx", "グループフォルダ/営業"},
        {"/マイフォルダ/資料/report.pdf", "/マイフォルダ/資料"},
        {"report.pdf", ""},
        {"", ""},
    };
    for (const auto& p : places) {
        EXPECT_EQ(storagePlaceOf(QString::fromUtf8(p.path)), QString::fromUtf8(p.place)) << p.path;
    }
    EXPECT_EQ(saveTimeCellText(QStringLiteral("20200401093000")), QStringLiteral("2020/04/01\n09:30:00"));
    EXPECT_EQ(saveTimeCellText(QString()), QString());
    // The first argument decides: "0" shows the fixed save-date label and ignores the date passed,
    // "1" shows that date, and an empty value leaves the cell blank.
    EXPECT_EQ(countStartCellText(QStringLiteral("0"), QStringLiteral("2020/04/01")),
              QStringLiteral("ファイルの保存日\n（最終保存日）"));
    EXPECT_EQ(countStartCellText(QStringLiteral("1"), QStringLiteral("2020/04/01")), QStringLiteral("2020/04/01"));
    EXPECT_EQ(countStartCellText(QString(), QStringLiteral("2020/04/01")), QString());
    // Digits, the ideographic space and Latin letters are converted, while kanji stay as they are.
    // checkRuleInput itself refuses full-width digits, so text needs this conversion before that
    // check to be accepted.
    EXPECT_EQ(toHalfWidth(QStringLiteral("１２３　ａ")), QStringLiteral("123 a"));
    EXPECT_EQ(toHalfWidth(QStringLiteral("日数")), QStringLiteral("日数"));
}

}  // namespace
}  // namespace tenmori::autodelete
