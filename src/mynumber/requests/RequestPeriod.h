#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <vector>

// The collection period of a request, without widgets: what the period
// lists offer, how the three parts of a date are read, and the checks of a
// new request's and of an edited request's period against today. Months are
// calendar months: a date plus N months falls on the same day of that month,
// or on its last day when the month is shorter (31 August + 6 months = the
// end of February).
namespace tenmori::request_period {

// "開始日", "終了日", "本日", "現在日" and the two lengths, as the messages
// name them.
inline constexpr const char* kStart = "開始日";
inline constexpr const char* kEnd = "終了日";
inline constexpr const char* kToday = "本日";
inline constexpr const char* kNow = "現在日";
inline constexpr const char* kSixMonths = "6ヶ月";
inline constexpr const char* kOneMonth = "1ヶ月";
// The service's refusal of a date before today names both.
inline constexpr const char* kStartOrEnd = "開始日または終了日";

// A date as its three lists show it: the texts of the chosen year, month and
// day items; an empty text where nothing is chosen.
struct DateParts {
    std::string year;
    std::string month;
    std::string day;
    // "yyyy/MM/dd" as the service takes it.
    std::string text() const { return year + "/" + month + "/" + day; }
};

// The date of the parts: four-digit year, two-digit month and day, and a
// calendar date (no 31 April, no 30 February); none otherwise.
std::optional<QDate> readDate(const DateParts& parts);

// A date of the service ("yyyy/MM/dd"); none when it is no calendar date.
std::optional<QDate> readServiceDate(const std::string& text);

// The parts of a date as the lists show it.
DateParts partsOf(const QDate& date);

// The calendar-month sum, clamped to the month's end.
QDate addMonths(const QDate& date, int months);

// The outcome of a period check: 0 when it passes, else the message code
// (3232, 3233 or 3234) and the texts for its placeholders.
struct PeriodCheck {
    int code = 0;
    std::vector<std::string> arguments;
    bool ok() const { return code == 0; }
    // The message with its arguments in place ("" when it passes).
    std::string message() const;
};

// A new request: the start from today up to 6 months on, the end from the
// start up to 1 month after it. Where an end part is not chosen the start's
// part stands in for it.
PeriodCheck checkNewPeriod(const QDate& today, const DateParts& start, const DateParts& end);

// An edited request as it was loaded.
struct LoadedRequest {
    std::string start;  // "yyyy/MM/dd"
    std::string end;
    int step = 0;  // the service's request step
};

// Whether the edit may still change the start: only while it lies after
// today.
bool startEditable(const QDate& today, const LoadedRequest& loaded);

// Late: the step is not 0, or today lies after the loaded end. A late
// request's end may lie 1 month on, another's 6 months.
bool isLate(const QDate& today, const LoadedRequest& loaded);

// An edited request's period. With the start editable it is checked as a
// new start (today up to 6 months on) and the end is measured from it; with
// the start fixed the end is measured from the start, or from today when the
// request is late, and an end before today is refused first when it is not.
PeriodCheck checkEditPeriod(const QDate& today, const LoadedRequest& loaded, bool startEditable, const DateParts& start,
                            const DateParts& end);

// The year items of the lists: the new request's this year and next year,
// the edit's from `first` up to next year; a loaded year outside the items
// is added at its place in order, never chosen by an index outside them.
std::vector<int> yearItems(int first, int thisYear, std::optional<int> loadedYear = std::nullopt);

}  // namespace tenmori::request_period
