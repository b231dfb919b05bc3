#include "shell/BackupSchedule.h"

#include <string>

#include "storage/BackupSettings.h"

namespace tenmori {

BackupSchedule BackupSchedule::of(const BackupSettings& settings) {
    BackupSchedule schedule;
    schedule.on = settings.getAutoBackupFlg();
    schedule.kind = settings.getBackupTimingFlg();
    schedule.weekdays[0] = settings.getBackupTimingWeekMonday();
    schedule.weekdays[1] = settings.getBackupTimingWeekTuesday();
    schedule.weekdays[2] = settings.getBackupTimingWeekWednesday();
    schedule.weekdays[3] = settings.getBackupTimingWeekThursday();
    schedule.weekdays[4] = settings.getBackupTimingWeekFriday();
    schedule.weekdays[5] = settings.getBackupTimingWeekSaturday();
    schedule.weekdays[6] = settings.getBackupTimingWeekSunday();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        schedule.hours[slot] = settings.getBackupTimingHour(slot + 1);
        schedule.minutes[slot] = settings.getBackupTimingMin(slot + 1);
    }
    return schedule;
}

bool BackupSchedule::dueAt(const QDateTime& time) const {
    if (!time.isValid()) return false;
    if (kind == '2') {
        // Qt counts Monday as 1 and Sunday as 7.
        if (!weekdays[time.date().dayOfWeek() - 1]) return false;
    } else if (kind != '1') {
        return false;
    }
    const QTime clock = time.time();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (hours[slot] == clock.hour() && minutes[slot] == clock.minute()) return true;
    }
    return false;
}

QDateTime minuteOf(const QDateTime& time) {
    // The instant moved back to its minute, not the minute rebuilt from its
    // wall-clock fields: in the hour that repeats when the clocks go back
    // those fields name two instants.
    const QTime clock = time.time();
    return time.addMSecs(-(clock.second() * 1000LL + clock.msec()));
}

std::optional<QDateTime> dueMinuteSince(const BackupSchedule& schedule, const QDateTime& after, const QDateTime& now,
                                        int lateMinutes) {
    const QDateTime last = minuteOf(now);
    qint64 minutes = 1;
    if (after.isValid()) {
        const qint64 gap = minuteOf(after).secsTo(last) / 60;
        // The same minute as the previous tick: already handled.
        if (gap == 0) return std::nullopt;
        if (gap > 0 && gap <= lateMinutes) minutes = gap;
    }
    for (qint64 back = 0; back < minutes; ++back) {
        const QDateTime minute = last.addSecs(-60 * back);
        if (schedule.dueAt(minute)) return minute;
    }
    return std::nullopt;
}

std::string datetimeDigits(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
}

}  // namespace tenmori
