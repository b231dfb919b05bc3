#pragma once

#include <QDate>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/QVDCalendarData.h"

namespace tenmori {

// What the calendar pop-up shows, without any widget: the shown month, its
// day grid (Monday first), the range flags of every cell, the number of rows
// with the matching grid height and frame, and whether the month buttons may
// be enabled. QVDCalendarSelectPanel draws it.
class QVDCalendarModel {
public:
    // One row of the day grid, and the grid's height for five rows (the
    // calendar as laid out); four rows take a row less, six a row more.
    // At most six weeks are looked at.
    static constexpr int kRowHeight = 24;
    static constexpr int kFiveRowGridHeight = 123;
    static constexpr int kMaxPasses = 42;

    QVDCalendarModel();

    std::optional<QDate> minDate() const { return minDate_; }
    std::optional<QDate> maxDate() const { return maxDate_; }
    std::optional<QDate> selectedDate() const { return selectedDate_; }
    // An invalid date counts as none.
    void setMinDate(std::optional<QDate> date);
    void setMaxDate(std::optional<QDate> date);
    void setSelectedDate(std::optional<QDate> date);

    // Where the current time comes from (tests set a fixed instant); its
    // local day is today.
    void setNow(std::function<QDateTime()> now);

    // Chooses the first month to show (the chosen date's month, moved into
    // the range; the current month without a chosen date) and loads it.
    void initDefaultCalendar();
    // Disables both month buttons and moves the shown month by `months`
    // (without loading it).
    void moveMonth(int months);
    // Fills the grid of the shown month, sets the move flags and disables
    // the month buttons whose flag is false.
    void loadCalenderData();
    // The pause after a load is over: the buttons whose flag is true are
    // enabled.
    void enableMonthButtons();

    // The first day of the shown month (invalid before the first load).
    QDate startDate() const { return startDate_; }
    QString yearText() const { return header_.year(); }
    QString monthText() const { return header_.month(); }
    const std::vector<QVDCalendarData>& calendarData() const { return calendarData_; }

    bool canMoveToPreMonth() const { return canMoveToPreMonth_; }
    bool canMoveToNextMonth() const { return canMoveToNextMonth_; }
    bool preMonthEnabled() const { return preMonthEnabled_; }
    bool nextMonthEnabled() const { return nextMonthEnabled_; }

    // 4, 5 or 6.
    int rows() const;
    // 99, 123 or 147.
    int gridHeight() const;
    // The calendar's frame (bottom-left based) for the shown month, from
    // its frame for a five-row month: the top edge stays, the bottom edge
    // moves by a row.
    QRectF calendarFrameFor(const QRectF& fiveRowFrame) const;

private:
    QDate today() const;

    std::optional<QDate> minDate_;
    std::optional<QDate> maxDate_;
    std::optional<QDate> selectedDate_;
    std::function<QDateTime()> now_;

    QDate startDate_;
    QVDCalendarData header_;
    std::vector<QVDCalendarData> calendarData_;
    bool canMoveToPreMonth_ = true;
    bool canMoveToNextMonth_ = true;
    bool preMonthEnabled_ = true;
    bool nextMonthEnabled_ = true;
};

}  // namespace tenmori
