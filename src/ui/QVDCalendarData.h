#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tenmori {

// One cell of the calendar's day grid: a day held as texts (no leading
// zeros), or a blank cell where every text is empty.
//
// `weekday` runs 1 Sunday, 2 Monday ... 7 Saturday. `flags` is three
// characters, "1" or "0" each: the day is today; the day lies outside the
// selectable range; the day is the chosen date (and not today).
//
// The dates a cell is compared with are calendar days of the local calendar.
// Days are never reached by adding seconds, so a daylight-saving change in
// the local time zone neither repeats nor skips a day.
class QVDCalendarData {
public:
    // A blank cell.
    QVDCalendarData() = default;
    // The cell of a day; a missing or invalid date gives a blank cell.
    explicit QVDCalendarData(std::optional<QDate> date);

    // The cell of the current local day.
    static QVDCalendarData today();

    const QString& year() const { return year_; }
    const QString& month() const { return month_; }
    const QString& day() const { return day_; }
    const QString& weekday() const { return weekday_; }
    const QString& flags() const { return flags_; }
    void setYear(const QString& year) { year_ = year; }
    void setMonth(const QString& month) { month_ = month; }
    void setDay(const QString& day) { day_ = day; }
    void setWeekday(const QString& weekday) { weekday_ = weekday; }
    void setFlags(const QString& flags) { flags_ = flags; }

    // The cell's day as a calendar day (invalid for a blank cell).
    QDate calendarDay() const;
    // Midnight at the start of the cell's day in the local time zone
    // (invalid for a blank cell).
    QDateTime date() const;
    // The first day of the cell's month (invalid for a blank cell).
    QDate getFirstDay() const;

    // "year", "month", "day" and "weekday", as texts without leading zeros.
    QVariantMap getDictionary() const;

    bool isSameMonth(const QVDCalendarData& other) const;
    bool isSameDay(const QVDCalendarData& other) const;
    bool isToday() const;
    // Year, month or day empty or only white space.
    bool isEmpty() const;

    static QDate getFirstDayOfMonth(const QDate& date);
    static QDate getLastDayOfMonth(const QDate& date);

    // -1 when `from` is later than the cell's day, else 1 when `to` is
    // earlier than it, else 0. A missing date never excludes.
    int isOutOfDayRangeFrom(std::optional<QDate> from, std::optional<QDate> to) const;
    // The same against the first day of `from`'s month and the last day of
    // `to`'s month.
    int isOutOfMonthRangeFrom(std::optional<QDate> from, std::optional<QDate> to) const;

    // The weekday number of a date: 1 Sunday ... 7 Saturday.
    static int weekdayNumber(const QDate& date);

private:
    QString year_;
    QString month_;
    QString day_;
    QString weekday_;
    QString flags_;
};

}  // namespace tenmori
