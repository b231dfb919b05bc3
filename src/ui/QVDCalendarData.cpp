/*
 * Converts between a calendar day and the texts of a grid cell, and compares cells with one
 * another and with date limits. Range checks go through calendarDay, which parses the texts back
 * into a date. Texts that form no real date yield an invalid QDate, which the month helpers pass
 * on and the range checks report as 0.
 */
#include "ui/QVDCalendarData.h"

namespace tenmori {

namespace {

bool blankText(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

QVDCalendarData::QVDCalendarData(std::optional<QDate> date) {
    if (!date || !date->isValid()) {
        return;
    }
    year_ = QString::number(date->year());
    month_ = QString::number(date->month());
    day_ = QString::number(date->day());
    weekday_ = QString::number(weekdayNumber(*date));
}

QVDCalendarData QVDCalendarData::today() { return QVDCalendarData(QDate::currentDate()); }

// Qt counts Monday 1 to Sunday 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
int QVDCalendarData::weekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

QDate QVDCalendarData::calendarDay() const {
    if (isEmpty()) {
        return {};
    }
    return QDate(year_.trimmed().toInt(), month_.trimmed().toInt(), day_.trimmed().toInt());
}

QDateTime QVDCalendarData::date() const {
    const QDate day = calendarDay();
    // startOfDay gives the first moment that exists when a clock change skips midnight.
    return day.isValid() ? day.startOfDay() : QDateTime();
}

QDate QVDCalendarData::getFirstDay() const { return getFirstDayOfMonth(calendarDay()); }

QVariantMap QVDCalendarData::getDictionary() const {
    return {{QStringLiteral("year"), year_},
            {QStringLiteral("month"), month_},
            {QStringLiteral("day"), day_},
            {QStringLiteral("weekday"), weekday_}};
}

bool QVDCalendarData::isSameMonth(const QVDCalendarData& other) const {
    // Compares the texts, so "3" and "03" differ and two blank cells are equal.
    return year_ == other.year_ && month_ == other.month_;
}

bool QVDCalendarData::isSameDay(const QVDCalendarData& other) const { return isSameMonth(other) && day_ == other.day_; }

bool QVDCalendarData::isToday() const { return isSameDay(today()); }

bool QVDCalendarData::isEmpty() const { return blankText(year_) || blankText(month_) || blankText(day_); }

QDate QVDCalendarData::getFirstDayOfMonth(const QDate& date) {
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate QVDCalendarData::getLastDayOfMonth(const QDate& date) {
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

int QVDCalendarData::isOutOfDayRangeFrom(std::optional<QDate> from, std::optional<QDate> to) const {
    const QDate day = calendarDay();
    if (!day.isValid()) {
        return 0;
    }
    // Both limits are inclusive; the lower one is tested first and decides if the two are crossed.
    if (from && from->isValid() && *from > day) {
        return -1;
    }
    if (to && to->isValid() && *to < day) {
        return 1;
    }
    return 0;
}

int QVDCalendarData::isOutOfMonthRangeFrom(std::optional<QDate> from, std::optional<QDate> to) const {
    std::optional<QDate> first;
    std::optional<QDate> last;
    if (from) {
        // Limits widen to whole months: 15 March becomes 1 March, so 3 March gives 0 here but -1
        // by day.
        first = getFirstDayOfMonth(*from);
    }
    if (to) {
        last = getLastDayOfMonth(*to);
    }
    return isOutOfDayRangeFrom(first, last);
}

}  // namespace tenmori
