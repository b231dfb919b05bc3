#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <optional>
#include <string>

#include "common/TestEnv.h"
#include "ui/QVDCalendarData.h"
#include "ui/QVDCalendarModel.h"

using namespace tenmori;
using tenmori::test::ScopedEnv;

namespace {

// Runs the enclosed code in another local time zone: TZ is set and the C
// library told, and both are put back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : env_("TZ", zone) { tzset(); }

private:
    struct Reset {
        ~Reset() { tzset(); }
    } reset_;  // destroyed after env_ has restored TZ
    ScopedEnv env_;
};

// The local offset from UTC, in hours, at a local date and time.
double localOffsetHours(QDate day, QTime time) { return QDateTime(day, time).offsetFromUtc() / 3600.0; }

std::function<QDateTime()> fixedNow(const QDateTime& instant) {
    return [instant] { return instant; };
}

QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

// The number of blank cells before the first day.
int blanks(const QVDCalendarModel& model) {
    int count = 0;
    for (const QVDCalendarData& cell : model.calendarData()) {
        if (!cell.day().isEmpty()) {
            break;
        }
        ++count;
    }
    return count;
}

const QVDCalendarData& cellOf(const QVDCalendarModel& model, int day) {
    return model.calendarData().at(static_cast<std::size_t>(blanks(model) + day - 1));
}

// A model showing the month of `selected`, with today far away.
QVDCalendarModel loaded(std::optional<QDate> selected, std::optional<QDate> min = std::nullopt,
                        std::optional<QDate> max = std::nullopt, QDateTime now = utc(2000, 1, 15, 12, 0)) {
    QVDCalendarModel model;
    model.setNow(fixedNow(now));
    model.setMinDate(min);
    model.setMaxDate(max);
    model.setSelectedDate(selected);
    model.initDefaultCalendar();
    return model;
}

// Every day of the shown month once, in order, each with its own weekday,
// and nothing after the last day.
void expectWholeMonth(const QVDCalendarModel& model) {
    const QDate first = model.startDate();
    const int lead = blanks(model);
    ASSERT_EQ(model.calendarData().size(), static_cast<std::size_t>(lead + first.daysInMonth()));
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QVDCalendarData& cell = cellOf(model, day);
        const QDate date(first.year(), first.month(), day);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(cell.year(), QString::number(first.year()));
        EXPECT_EQ(cell.month(), QString::number(first.month()));
        EXPECT_EQ(cell.day(), QString::number(day));
        EXPECT_EQ(cell.weekday(), QString::number(date.dayOfWeek() % 7 + 1));
        // Monday is the first column.
        EXPECT_EQ((lead + day - 1) % 7, date.dayOfWeek() - 1);
    }
}

// ---- the cell record ---------------------------------------------------------

TEST(CalendarData, DayTextsHaveNoLeadingZerosAndSundayIsOne) {
    struct Case {
        QDate date;
        const char* month;
        const char* day;
        const char* weekday;
    } cases[] = {
        {QDate(2026, 3, 9), "3", "9", "2"},     // Monday
        {QDate(2026, 3, 14), "3", "14", "7"},   // Saturday
        {QDate(2026, 3, 15), "3", "15", "1"},   // Sunday
        {QDate(2024, 2, 29), "2", "29", "5"},   // Thursday, leap day
        {QDate(1999, 12, 31), "12", "31", "6"}  // Friday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const QVDCalendarData cell(c.date);
        EXPECT_EQ(cell.year(), QString::number(c.date.year()));
        EXPECT_EQ(cell.month(), QLatin1String(c.month));
        EXPECT_EQ(cell.day(), QLatin1String(c.day));
        EXPECT_EQ(cell.weekday(), QLatin1String(c.weekday));
        const QVariantMap dict = cell.getDictionary();
        EXPECT_EQ(dict.size(), 4);
        EXPECT_EQ(dict.value(QStringLiteral("month")).toString(), QLatin1String(c.month));
        EXPECT_EQ(dict.value(QStringLiteral("day")).toString(), QLatin1String(c.day));
        EXPECT_EQ(dict.value(QStringLiteral("weekday")).toString(), QLatin1String(c.weekday));
        EXPECT_EQ(cell.calendarDay(), c.date);
        EXPECT_EQ(cell.getFirstDay(), QDate(c.date.year(), c.date.month(), 1));
    }
    const QVDCalendarData blank(std::nullopt);
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(blank.year().isEmpty() && blank.weekday().isEmpty() && blank.flags().isEmpty());
    EXPECT_FALSE(blank.date().isValid());
    EXPECT_EQ(blank.isOutOfDayRangeFrom(QDate(2026, 1, 1), QDate(2026, 1, 2)), 0);
    QVDCalendarData spaces(QDate(2026, 1, 1));
    spaces.setDay(QStringLiteral(" \n"));
    EXPECT_TRUE(spaces.isEmpty());
}

TEST(CalendarData, RangeTestsByDayAndByMonth) {
    const QVDCalendarData cell(QDate(2026, 3, 15));
    const std::optional<QDate> none;
    struct Case {
        std::optional<QDate> from, to;
        int byDay, byMonth;
    } cases[] = {
        {none, none, 0, 0},
        {QDate(2026, 3, 15), QDate(2026, 3, 15), 0, 0},
        {QDate(2026, 3, 16), none, -1, 0},  // later earliest day, same month
        {none, QDate(2026, 3, 14), 1, 0},   // earlier latest day, same month
        {QDate(2026, 4, 1), none, -1, -1},
        {none, QDate(2026, 2, 28), 1, 1},
        {QDate(2026, 4, 1), QDate(2026, 2, 1), -1, -1},  // the earliest date is tested first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.from ? c.from->toString(Qt::ISODate).toStdString() : "none") << " "
                                          << (c.to ? c.to->toString(Qt::ISODate).toStdString() : "none"));
        EXPECT_EQ(cell.isOutOfDayRangeFrom(c.from, c.to), c.byDay);
        EXPECT_EQ(cell.isOutOfMonthRangeFrom(c.from, c.to), c.byMonth);
    }
    EXPECT_EQ(QVDCalendarData::getLastDayOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(QVDCalendarData::getLastDayOfMonth(QDate(2026, 12, 31)), QDate(2026, 12, 31));
    EXPECT_EQ(QVDCalendarData::getFirstDayOfMonth(QDate(2026, 12, 31)), QDate(2026, 12, 1));
}

// ---- the grid ----------------------------------------------------------------

TEST(CalendarGrid, RowsCellsAndHeightsFollowTheFirstWeekday) {
    const QRectF fiveRows(40, 60, 238, 188);
    struct Case {
        int year, month;
        int blanks, cells, rows, gridHeight;
        QRectF frame;
    } cases[] = {
        {2021, 2, 0, 28, 4, 99, QRectF(40, 84, 238, 164)},  // 28-day February from a Monday
        {2027, 2, 0, 28, 4, 99, QRectF(40, 84, 238, 164)},
        {2026, 2, 6, 34, 5, 123, fiveRows},                   // from a Sunday
        {2024, 2, 3, 32, 5, 123, fiveRows},                   // leap February from a Thursday
        {2026, 6, 0, 30, 5, 123, fiveRows},                   // 30 days from a Monday
        {2024, 6, 5, 35, 5, 123, fiveRows},                   // 30 days from a Saturday: five rows exactly
        {2026, 5, 4, 35, 5, 123, fiveRows},                   // 31 days from a Friday
        {2026, 8, 5, 36, 6, 147, QRectF(40, 36, 238, 212)},   // 31 days from a Saturday
        {2026, 3, 6, 37, 6, 147, QRectF(40, 36, 238, 212)},   // 31 days from a Sunday
        {2026, 11, 6, 36, 6, 147, QRectF(40, 36, 238, 212)},  // 30 days from a Sunday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
        const QVDCalendarModel model = loaded(QDate(c.year, c.month, 10));
        EXPECT_EQ(model.startDate(), QDate(c.year, c.month, 1));
        EXPECT_EQ(model.yearText(), QString::number(c.year));
        EXPECT_EQ(model.monthText(), QString::number(c.month));
        EXPECT_EQ(blanks(model), c.blanks);
        EXPECT_EQ(model.calendarData().size(), static_cast<std::size_t>(c.cells));
        EXPECT_EQ(model.rows(), c.rows);
        EXPECT_EQ(model.gridHeight(), c.gridHeight);
        const QRectF frame = model.calendarFrameFor(fiveRows);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(frame.top() + frame.height(), fiveRows.top() + fiveRows.height());  // the top edge stays
        for (int i = 0; i < c.blanks; ++i) {
            const QVDCalendarData& blank = model.calendarData()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(blank.isEmpty());
            EXPECT_TRUE(blank.weekday().isEmpty());
            EXPECT_TRUE(blank.flags().isEmpty());
        }
        expectWholeMonth(model);
    }
}

// Flags of the cells: today, out of range, chosen; and the move flags that
// decide the month buttons.
TEST(CalendarGrid, RangeTodayAndChosenFlags) {
    const std::optional<QDate> none;
    const QDateTime marchTenth(QDate(2026, 3, 10), QTime(12, 0));  // local noon
    struct Case {
        const char* name;
        std::optional<QDate> selected, min, max;
        QDate shown;  // first day of the month shown
        bool canPre, canNext;
        int firstIn, lastIn;  // the days of the shown month inside the range
        int today;            // day flagged as today (0: none in this month)
        int chosen;           // day flagged as chosen (0: none)
    } cases[] = {
        {"nothing set: the current month", none, none, none, QDate(2026, 3, 1), true, true, 1, 31, 10, 0},
        {"chosen date in range", QDate(2026, 5, 20), QDate(2025, 3, 10), QDate(2027, 3, 10), QDate(2026, 5, 1), true,
         true, 1, 31, 0, 20},
        {"chosen date after the latest: the latest's month", QDate(2027, 6, 1), QDate(2025, 3, 10), QDate(2027, 3, 10),
         QDate(2027, 3, 1), true, false, 1, 10, 0, 0},
        {"chosen date before the earliest: the earliest's month", QDate(2024, 1, 5), QDate(2025, 3, 10),
         QDate(2027, 3, 10), QDate(2025, 3, 1), false, true, 10, 31, 0, 0},
        {"chosen day out of range inside an allowed month", QDate(2025, 3, 5), QDate(2025, 3, 10), none,
         QDate(2025, 3, 1), false, true, 10, 31, 0, 5},
        {"chosen date today is flagged as today only", QDate(2026, 3, 10), none, none, QDate(2026, 3, 1), true, true, 1,
         31, 10, 0},
        {"earliest on the first: previous month allowed", QDate(2026, 4, 15), QDate(2026, 4, 1), none,
         QDate(2026, 4, 1), true, true, 1, 30, 0, 15},
        {"earliest on the second: previous month barred", QDate(2026, 4, 15), QDate(2026, 4, 2), none,
         QDate(2026, 4, 1), false, true, 2, 30, 0, 15},
        {"latest on the last day: next month barred", QDate(2026, 4, 15), none, QDate(2026, 4, 30), QDate(2026, 4, 1),
         true, false, 1, 30, 0, 15},
        {"latest on the next month's first: next month allowed", QDate(2026, 4, 15), none, QDate(2026, 5, 1),
         QDate(2026, 4, 1), true, true, 1, 30, 0, 15},
        {"an earliest date alone never bars the next month", QDate(2026, 4, 15), QDate(2026, 4, 20), none,
         QDate(2026, 4, 1), false, true, 20, 30, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVDCalendarModel model = loaded(c.selected, c.min, c.max, marchTenth);
        ASSERT_EQ(model.startDate(), c.shown);
        EXPECT_EQ(model.canMoveToPreMonth(), c.canPre);
        EXPECT_EQ(model.canMoveToNextMonth(), c.canNext);
        // On opening nothing waits: the buttons follow the move flags.
        EXPECT_EQ(model.preMonthEnabled(), c.canPre);
        EXPECT_EQ(model.nextMonthEnabled(), c.canNext);
        for (int day = 1; day <= c.shown.daysInMonth(); ++day) {
            SCOPED_TRACE(day);
            const QString flags = cellOf(model, day).flags();
            ASSERT_EQ(flags.size(), 3);
            EXPECT_EQ(flags.at(0) == u'1', day == c.today);
            EXPECT_EQ(flags.at(1) == u'1', day < c.firstIn || day > c.lastIn);
            EXPECT_EQ(flags.at(2) == u'1', day == c.chosen);
        }
    }
}

// Moving month by month to the ends of a two-year range (today ± one year,
// as the auto-delete screen opens it).
TEST(CalendarGrid, MonthButtonsAtTheEndsOfTheRange) {
    QVDCalendarModel model;
    model.setNow(fixedNow(utc(2026, 3, 29, 12, 0)));
    model.setMinDate(QDate(2025, 3, 29));
    model.setMaxDate(QDate(2027, 3, 29));
    model.initDefaultCalendar();
    ASSERT_EQ(model.startDate(), QDate(2026, 3, 1));

    struct Step {
        int move;
        QDate shown;
        bool canPre, canNext;
    } steps[] = {
        {+1, QDate(2026, 4, 1), true, true},   {+11, QDate(2027, 3, 1), true, false},
        {-1, QDate(2027, 2, 1), true, true},   {-23, QDate(2025, 3, 1), false, true},
        {+1, QDate(2025, 4, 1), true, true},   {+9, QDate(2026, 1, 1), true, true},
        {-12, QDate(2025, 1, 1), false, true},  // past the earliest month: barred back, even so
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown.toString(Qt::ISODate).toStdString());
        model.moveMonth(s.move);
        // Both buttons wait while a month is loaded...
        EXPECT_FALSE(model.preMonthEnabled());
        EXPECT_FALSE(model.nextMonthEnabled());
        model.loadCalenderData();
        ASSERT_EQ(model.startDate(), s.shown);
        EXPECT_EQ(model.canMoveToPreMonth(), s.canPre);
        EXPECT_EQ(model.canMoveToNextMonth(), s.canNext);
        EXPECT_FALSE(model.preMonthEnabled());
        EXPECT_FALSE(model.nextMonthEnabled());
        // ...and after the pause only the allowed ones come back.
        model.enableMonthButtons();
        EXPECT_EQ(model.preMonthEnabled(), s.canPre);
        EXPECT_EQ(model.nextMonthEnabled(), s.canNext);
    }
}

// ---- time zones ------------------------------------------------------------

// The grid counts calendar days: across the spring and autumn changes of a
// zone with daylight saving, and in one without, every day comes once.
TEST(CalendarTimeZones, DaylightSavingChangesNeitherRepeatNorSkipADay) {
    struct Case {
        const char* zone;
        QDate day;      // a day in the month to show
        QDate lastDay;  // the last day before the change ends
        double before;  // offset at the start of `lastDay`, hours
        double after;   // offset at the start of the next day
    } cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 29), QDate(2026, 3, 29), 1, 2},
        {"Europe/Berlin", QDate(2026, 10, 25), QDate(2026, 10, 25), 2, 1},
        {"Europe/Berlin", QDate(2025, 3, 30), QDate(2025, 3, 30), 1, 2},
        {"Europe/Berlin", QDate(2025, 10, 26), QDate(2025, 10, 26), 2, 1},
        {"Asia/Tokyo", QDate(2026, 3, 29), QDate(2026, 3, 29), 9, 9},
        {"Asia/Tokyo", QDate(2026, 10, 25), QDate(2026, 10, 25), 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zone << " " << c.day.toString(Qt::ISODate).toStdString());
        ScopedTimeZone zone(c.zone);
        // The zone is really in force.
        ASSERT_EQ(localOffsetHours(c.lastDay, QTime(0, 0)), c.before);
        ASSERT_EQ(localOffsetHours(c.lastDay.addDays(1), QTime(0, 0)), c.after);

        const QVDCalendarModel model = loaded(c.day);
        expectWholeMonth(model);
        // Each cell's date is the local midnight of its own day: the day of
        // the change is 23 or 25 hours long in Berlin, 24 in Tokyo.
        const QDateTime start = cellOf(model, c.lastDay.day()).date();
        const QDateTime next = cellOf(model, c.lastDay.day() + 1).date();
        EXPECT_EQ(start.time(), QTime(0, 0));
        EXPECT_EQ(next.time(), QTime(0, 0));
        EXPECT_EQ(start.date(), c.lastDay);
        EXPECT_EQ(next.date(), c.lastDay.addDays(1));
        EXPECT_EQ(start.secsTo(next), static_cast<qint64>(3600 * (24 - (c.after - c.before))));
    }
}

// Today is the local day of the current instant: the same instant can be a
// different day in Berlin and in Tokyo, and the month opened without a
// chosen date follows it.
TEST(CalendarTimeZones, TodayIsTheLocalDay) {
    struct Case {
        const char* zone;
        QDateTime now;
        QDate today;
    } cases[] = {
        {"Europe/Berlin", utc(2026, 3, 29, 0, 30), QDate(2026, 3, 29)},     // 01:30 winter time
        {"Europe/Berlin", utc(2026, 3, 29, 15, 30), QDate(2026, 3, 29)},    // 17:30 summer time
        {"Asia/Tokyo", utc(2026, 3, 29, 15, 30), QDate(2026, 3, 30)},       // 00:30
        {"Europe/Berlin", utc(2026, 3, 31, 22, 30), QDate(2026, 4, 1)},     // 00:30 summer time
        {"Europe/Berlin", utc(2026, 10, 24, 22, 30), QDate(2026, 10, 25)},  // 00:30 summer time
        {"Europe/Berlin", utc(2026, 10, 25, 22, 30), QDate(2026, 10, 25)},  // 23:30 winter time
        {"Asia/Tokyo", utc(2026, 10, 25, 22, 30), QDate(2026, 10, 26)},     // 07:30
        {"Asia/Tokyo", utc(2026, 2, 28, 15, 30), QDate(2026, 3, 1)},        // 00:30: already March
        {"Europe/Berlin", utc(2026, 2, 28, 15, 30), QDate(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zone << " " << c.now.toString(Qt::ISODate).toStdString());
        ScopedTimeZone zone(c.zone);
        const QVDCalendarModel model = loaded(std::nullopt, std::nullopt, std::nullopt, c.now);
        ASSERT_EQ(model.startDate(), QDate(c.today.year(), c.today.month(), 1));
        for (int day = 1; day <= c.today.daysInMonth(); ++day) {
            EXPECT_EQ(cellOf(model, day).flags().at(0) == u'1', day == c.today.day()) << day;
        }
    }
}

}  // namespace
