/*
 * Works out the month grid as data: its days and blanks, their flags, its height and whether
 * paging is possible. initDefaultCalendar picks and loads a month; later, moveMonth must be
 * followed by loadCalenderData, which rebuilds the header and cells from startDate_. Loading can
 * only switch month buttons off; enableMonthButtons switches on those the loaded month permits.
 */
#include "ui/QVDCalendarModel.h"

#include <utility>

namespace tenmori {

namespace {

std::optional<QDate> validOrNone(std::optional<QDate> date) {
    if (date && !date->isValid()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace

QVDCalendarModel::QVDCalendarModel() : now_([] { return QDateTime::currentDateTime(); }) {}

void QVDCalendarModel::setMinDate(std::optional<QDate> date) { minDate_ = validOrNone(date); }

void QVDCalendarModel::setMaxDate(std::optional<QDate> date) { maxDate_ = validOrNone(date); }

void QVDCalendarModel::setSelectedDate(std::optional<QDate> date) { selectedDate_ = validOrNone(date); }

void QVDCalendarModel::setNow(std::function<QDateTime()> now) {
    if (now) {
        now_ = std::move(now);
    }
}

QDate QVDCalendarModel::today() const { return now_().toLocalTime().date(); }

void QVDCalendarModel::initDefaultCalendar() {
    QDate shown = today();
    if (selectedDate_) {
        shown = *selectedDate_;
        const int out = QVDCalendarData(selectedDate_).isOutOfMonthRangeFrom(minDate_, maxDate_);
        if (out == 1) {
            // A result of 1 or -1 comes only from a limit that is set, so the dereference holds.
            // With 5 April chosen and a maximum of 20 March, March is shown.
            shown = *maxDate_;
        } else if (out == -1) {
            shown = *minDate_;
        }
    }
    startDate_ = QVDCalendarData::getFirstDayOfMonth(shown);
    loadCalenderData();
}

void QVDCalendarModel::moveMonth(int months) {
    preMonthEnabled_ = false;
    nextMonthEnabled_ = false;
    // startDate_ is the first of a month, so addMonths never has to shorten the day.
    startDate_ = startDate_.addMonths(months);
}

void QVDCalendarModel::loadCalenderData() {
    header_ = QVDCalendarData(startDate_);
    calendarData_.clear();
    canMoveToPreMonth_ = true;
    canMoveToNextMonth_ = true;
    if (!startDate_.isValid()) {
        return;
    }

    const QVDCalendarData todayRecord(today());
    const QVDCalendarData selectedRecord(selectedDate_);
    QDate cursor = startDate_;
    int counter = 2;  // the grid's first column, Monday
    bool started = false;
    for (int pass = 0; pass < kMaxPasses; ++pass, ++counter) {
        QVDCalendarData record(cursor);
        if (!started) {
            // Counters 2 to 7 match Monday to Saturday; Sunday is weekday 1 and never matches, so
            // it starts at 8. A month beginning on Wednesday (4) gets two blanks, one beginning on
            // Sunday six.
            started = record.weekday().toInt() == counter || counter >= 8;
        }
        const int out = record.isOutOfDayRangeFrom(minDate_, maxDate_);
        const bool selected = record.isSameDay(selectedRecord) && !record.isSameDay(todayRecord);
        record.setFlags(QString(record.isSameDay(todayRecord) ? u'1' : u'0') + (out != 0 ? u'1' : u'0') +
                        (selected ? u'1' : u'0'));
        if (out == -1) {
            canMoveToPreMonth_ = false;
        } else if (out == 1) {
            canMoveToNextMonth_ = false;
        }
        // Comes after the range check, so the first day of the next month counts too: with a
        // maximum of 31 March, 1 April clears canMoveToNextMonth_. Counter 30 follows 28 cells,
        // the shortest possible grid.
        if (counter >= 30 && !record.isSameMonth(header_)) {
            break;
        }
        if (started) {
            calendarData_.push_back(std::move(record));
            // By calendar day, so that a daylight-saving change neither
            // repeats nor skips a day.
            cursor = cursor.addDays(1);
        } else {
            calendarData_.emplace_back();
        }
    }
    if (!canMoveToPreMonth_) {
        preMonthEnabled_ = false;
    }
    if (!canMoveToNextMonth_) {
        nextMonthEnabled_ = false;
    }
}

void QVDCalendarModel::enableMonthButtons() {
    if (canMoveToPreMonth_) {
        preMonthEnabled_ = true;
    }
    if (canMoveToNextMonth_) {
        nextMonthEnabled_ = true;
    }
}

int QVDCalendarModel::rows() const {
    const auto cells = calendarData_.size();
    // 30 days starting on a Sunday make 6 + 30 = 36 cells and need a sixth row; 28 days from a
    // Monday fill four.
    if (cells >= 36) {
        return 6;
    }
    if (cells >= 29) {
        return 5;
    }
    return 4;
}

int QVDCalendarModel::gridHeight() const { return kFiveRowGridHeight + (rows() - 5) * kRowHeight; }

QRectF QVDCalendarModel::calendarFrameFor(const QRectF& fiveRowFrame) const {
    // For six rows extra is 24: y 100 and height 188 become 76 and 212, and the top stays at 288.
    const double extra = (rows() - 5) * kRowHeight;
    return QRectF(fiveRowFrame.x(), fiveRowFrame.y() - extra, fiveRowFrame.width(), fiveRowFrame.height() + extra);
}

}  // namespace tenmori
