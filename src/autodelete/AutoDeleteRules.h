#pragma once

// The rules of the auto-delete setting screens that need no window: the
// lists of the count-start date, the input checks, the projected deletion
// date and the texts of the files table. Gregorian calendar throughout.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/ResultCodes.h"

namespace tenmori::autodelete {

// The first year of the count-start year list.
inline constexpr int kFirstCountYear = 2015;
// The longest retention in years and in days.
inline constexpr int kMaxYears = 8;
inline constexpr int kMaxDays = 3000;
// The day field keeps at most this many characters.
inline constexpr int kMaxDayFieldLength = 4;

// The retention list: "−" (U+2212, none chosen), then "1" to "8".
QStringList retentionYearEntries();
// The count-start year list: 2015 to the year after `currentYear`.
QStringList countYearEntries(int currentYear);
// "01" to "12" and "01" to "31".
QStringList countMonthEntries();
QStringList countDayEntries();

// The date of the three texts joined by "/" in the form yyyy/MM/dd; none
// when they do not form one (an empty text among them included).
std::optional<QDate> dateOf(const QString& year, const QString& month, const QString& day);

// A whole number from 1 to 3000 written in the digits 0-9 only; none
// otherwise.
std::optional<int> dayCountOf(const QString& text);

// The retention rule as the screen's controls hold it.
struct RuleInput {
    bool uniform = false;      // one count-start date for all files
    QString year, month, day;  // the selected list texts ("" when none)
    bool days = false;         // retention in days, else in years
    int yearsIndex = 0;        // the retention list's index (0: "−")
    QString dayText;           // the day field as typed
};

// The checks of Next while auto-delete is on, in order: 0, 3279 (the date
// does not exist), 3280 (more than a year from `today`), 3281 (the day
// count). `message` gets the message to show.
int checkRuleInput(const RuleInput& input, const QDate& today, QString* message);

// The deletion date the rule leads to, for the uniform count start only:
// the start plus the years and a day, or plus the days and one. None when
// the rule does not give one yet.
std::optional<QDate> projectedDeleteDate(const RuleInput& input);
// "※yyyy年MM月dd日に削除されます。"
QString deleteRunDateText(const QDate& date);

// The index of a stored value in its list, or none when the list has no
// such entry: a count-start date split at "/" (year, month, day) and a
// retention of years.
struct DateIndexes {
    int year = 0, month = 0, day = 0;
};
std::optional<DateIndexes> countDateIndexes(const QString& storedDate, int yearEntries);
std::optional<int> retentionYearsIndex(const QString& storedYears);

// Full-width letters, digits and signs as their half-width forms.
QString toHalfWidth(const QString& text);

// The folder part of a stored item's display path as the client shows it:
// the path without its last component and the "/" before it, and without
// the leading "//" of a service path; "" for an empty path.
QString storagePlaceOf(const QString& path);
// A 14-digit save time as "yyyy/MM/dd" over "HH:mm:ss" (a line break in
// place of the blank); "" for an empty text.
QString saveTimeCellText(const QString& saveTime);
// A 14-digit date-time on one line; "" for an empty text.
QString dateTimeText(const QString& dateTime);

// The count-start cell of a file: "0" the save-date text, "1" the date,
// anything else "".
QString countStartCellText(const QString& countStartType, const QString& countStartDate);

}  // namespace tenmori::autodelete
