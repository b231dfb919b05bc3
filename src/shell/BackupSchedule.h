#pragma once

#include <QDateTime>
#include <optional>
#include <string>

namespace tenmori {

class BackupSettings;

// The automatic backup schedule as the 60 s tick reads it: on or off, the
// kind ('1' every day, '2' on the chosen weekdays), the weekdays (Monday to
// Sunday) and three times of day, where hour and minute 99 mark an unused
// slot.
struct BackupSchedule {
    static constexpr int kSlotCount = 3;
    static constexpr int kNoTime = 99;

    bool on = false;
    char kind = 0;
    bool weekdays[7] = {};  // Monday .. Sunday
    int hours[kSlotCount] = {kNoTime, kNoTime, kNoTime};
    int minutes[kSlotCount] = {kNoTime, kNoTime, kNoTime};

    static BackupSchedule of(const BackupSettings& settings);

    // Whether slot 0..2 holds a time (hour or minute other than 99).
    bool slotUsed(int slot) const { return hours[slot] != kNoTime || minutes[slot] != kNoTime; }
    // Whether a slot falls on the minute of `time`: the kind is '1', or '2'
    // with the weekday of `time` chosen, and a slot's hour and minute equal
    // those of `time`. Another kind, or an invalid time, is never due.
    bool dueAt(const QDateTime& time) const;
};

// The time truncated to its minute (seconds and milliseconds 0), as an
// instant in the time's own zone.
QDateTime minuteOf(const QDateTime& time);

// The latest minute in (after, now] at which the schedule is due, counted in
// whole minutes of real time: instants, so the hour that repeats when the
// clocks go back is looked at each time it passes. A tick passes `after` =
// the previous tick: a minute that ticks skipped is still found, once. When `after` is unknown
// (invalid), later than `now` (the clock was set back) or more than
// `lateMinutes` before `now` (the computer slept: the wake-up records those
// as missed), only the minute of `now` counts.
std::optional<QDateTime> dueMinuteSince(const BackupSchedule& schedule, const QDateTime& after, const QDateTime& now,
                                        int lateMinutes);

// 14 digits YYYYMMDDhhmmss of a local date and time.
std::string datetimeDigits(const QDateTime& time);

}  // namespace tenmori
