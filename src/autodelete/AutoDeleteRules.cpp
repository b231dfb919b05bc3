/*
 * Holds the window-free logic of the auto-delete rule: it fills the selection lists, parses and
 * checks what was entered, projects the deletion date and formats the table texts. List positions
 * and values are tied together, so countDateIndexes and retentionYearsIndex must stay in step with
 * the functions that build the entries. Numbers pass through digitsValue and dates through dateOf,
 * so the checks and the projection read the input by the same rules. An empty optional stands for
 * input that gives no value.
 */
#include "autodelete/AutoDeleteRules.h"

#include <string>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/ElidedLabel.h"
#include "ui/Validators.h"

namespace tenmori::autodelete {

namespace {

const char* const kCountStartLabel = "カウント開始日";
const char* const kDayCountLabel = "日数指定";

// The format decides the entry texts, and dateOf reads them back as yyyy/MM/dd, so months and days
// need their leading zero.
QStringList numberedEntries(int first, int last, const char* format) {
    QStringList entries;
    for (int n = first; n <= last; ++n) entries.append(QString::asprintf(format, n));
    return entries;
}

QString messageOf(int code, std::initializer_list<const char*> arguments) {
    return QString::fromStdString(substituteMessage(getErrorMessage(code), arguments));
}

// A whole number of the digits 0-9 only, read without overflow (the field
// holds four characters, but a restored text may hold more).
std::optional<int> digitsValue(const QString& text) {
    if (isHalfWidthNumeric(text) != 0) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        value = value * 10 + (c.unicode() - '0');
        // Stopping here keeps value at 10,000,009 or less, well inside an int. The result is then
        // above the limits the callers test, so they refuse it.
        if (value > 1000000) return value;
    }
    return value;
}

}  // namespace

QStringList retentionYearEntries() {
    // The dash takes index 0, which makes the index of a later entry equal to its number of years;
    // projectedDeleteDate and retentionYearsIndex depend on this.
    QStringList entries{QString(QChar(0x2212))};
    entries.append(numberedEntries(1, kMaxYears, "%d"));
    return entries;
}

// One year beyond the current one is listed because checkRuleInput accepts dates up to a year
// ahead.
QStringList countYearEntries(int currentYear) { return numberedEntries(kFirstCountYear, currentYear + 1, "%d"); }
QStringList countMonthEntries() { return numberedEntries(1, 12, "%02d"); }
QStringList countDayEntries() { return numberedEntries(1, 31, "%02d"); }

std::optional<QDate> dateOf(const QString& year, const QString& month, const QString& day) {
    const QDate date =
        QDate::fromString(year + QLatin1Char('/') + month + QLatin1Char('/') + day, QStringLiteral("yyyy/MM/dd"));
    // A date that is well formed but not in the calendar, such as 2023/02/30, ends here too.
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<int> dayCountOf(const QString& text) {
    const std::optional<int> value = digitsValue(text);
    if (!value || *value < 1 || *value > kMaxDays) return std::nullopt;
    return value;
}

// The first failing check decides the code and the message; on success the message is left
// untouched. A year retention is not checked here, since the form keeps Next disabled while the
// list stands at the dash.
int checkRuleInput(const RuleInput& input, const QDate& today, QString* message) {
    if (input.uniform) {
        const std::optional<QDate> start = dateOf(input.year, input.month, input.day);
        if (!start) {
            *message = messageOf(kErrAutoDeleteDateInvalid, {kCountStartLabel});
            return kErrAutoDeleteDateInvalid;
        }
        // Both limits are inclusive: with today at 2024/05/10, 2023/05/10 and 2025/05/10 pass, and
        // one day beyond either is refused.
        if (*start > today.addYears(1) || *start < today.addYears(-1)) {
            *message = messageOf(kErrAutoDeleteDateRange, {kCountStartLabel, "1年"});
            return kErrAutoDeleteDateRange;
        }
    }
    if (input.days && !dayCountOf(input.dayText)) {
        *message = messageOf(kErrAutoDeleteDayCount, {kDayCountLabel, "1", "3000"});
        return kErrAutoDeleteDayCount;
    }
    return kOk;
}

std::optional<QDate> projectedDeleteDate(const RuleInput& input) {
    if (!input.uniform) return std::nullopt;
    const std::optional<QDate> start = dateOf(input.year, input.month, input.day);
    if (!start) return std::nullopt;
    if (!input.days) {
        if (input.yearsIndex < 1 || input.yearsIndex > kMaxYears) return std::nullopt;
        // The file is kept through the anniversary and goes the day after: 2024/04/01 with 2 years
        // gives 2026/04/02.
        return start->addYears(input.yearsIndex).addDays(1);
    }
    const std::optional<int> count = dayCountOf(input.dayText.trimmed());
    if (!count) return std::nullopt;
    // The same extra day applies here: 2024/04/01 with 30 days is 31 days on, 2024/05/02.
    return start->addDays(*count + 1);
}

QString deleteRunDateText(const QDate& date) {
    return QStringLiteral("※%1年%2月%3日に削除されます。")
        .arg(date.toString(QStringLiteral("yyyy")), date.toString(QStringLiteral("MM")),
             date.toString(QStringLiteral("dd")));
}

std::optional<DateIndexes> countDateIndexes(const QString& storedDate, int yearEntries) {
    const QStringList parts = storedDate.split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    const std::optional<int> year = digitsValue(parts[0]);
    const std::optional<int> month = digitsValue(parts[1]);
    const std::optional<int> day = digitsValue(parts[2]);
    if (!year || !month || !day) return std::nullopt;
    // "2024/05/10" becomes the indexes 9, 4 and 9. The parts are tested against their lists one by
    // one, so a day the month lacks still gets indexes and is left to dateOf.
    const DateIndexes indexes{*year - kFirstCountYear, *month - 1, *day - 1};
    if (indexes.year < 0 || indexes.year >= yearEntries || indexes.month < 0 || indexes.month >= 12 ||
        indexes.day < 0 || indexes.day >= 31) {
        return std::nullopt;
    }
    return indexes;
}

std::optional<int> retentionYearsIndex(const QString& storedYears) {
    const std::optional<int> years = digitsValue(storedYears);
    if (!years || *years > kMaxYears) return std::nullopt;
    // A stored "0" gives index 0, the dash.
    return years;
}

QString toHalfWidth(const QString& text) {
    // The compatibility decomposition turns the full-width forms of ASCII
    // (U+FF01-U+FF5E) and the ideographic space into their plain forms;
    // other characters are kept as they are.
    QString half;
    half.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            // The two ranges lie 0xFEE0 apart: U+FF11, the full-width 1, becomes U+0031.
            half.append(QChar(static_cast<char16_t>(u - 0xFEE0)));
        } else if (u == 0x3000) {
            half.append(QLatin1Char(' '));
        } else {
            half.append(c);
        }
    }
    return half;
}

QString storagePlaceOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : shownServicePath(path.left(slash));
}

QString saveTimeCellText(const QString& saveTime) {
    return dateTimeText(saveTime).replace(QLatin1Char(' '), QLatin1Char('\n'));
}

QString dateTimeText(const QString& dateTime) {
    if (dateTime.isEmpty()) return QString();
    std::string text;
    convDatetimeToDatetimestr(&text, dateTime.toStdString().c_str());
    return QString::fromStdString(text);
}

QString countStartCellText(const QString& countStartType, const QString& countStartDate) {
    if (countStartType == QLatin1String("0")) return QStringLiteral("ファイルの保存日\n（最終保存日）");
    if (countStartType == QLatin1String("1")) return countStartDate;
    return QString();
}

}  // namespace tenmori::autodelete
