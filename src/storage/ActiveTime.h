#pragma once

#include <cstdint>
#include <ctime>

#include "storage/AccountSettings.h"

namespace tenmori {

// The local date and time at which the client was last active, in
// "QVDActiveTime.dat" of the account folder; refreshed every minute.
class ActiveTime : public AccountSettings {
public:
    explicit ActiveTime(const char* accountId);

    void setYear(int32_t value) { year_ = value; }
    int32_t getYear() const { return year_; }
    void setMonth(int32_t value) { month_ = value; }
    int32_t getMonth() const { return month_; }
    void setDay(int32_t value) { day_ = value; }
    int32_t getDay() const { return day_; }
    void setHour(int32_t value) { hour_ = value; }
    int32_t getHour() const { return hour_; }
    void setMinute(int32_t value) { minute_ = value; }
    int32_t getMinute() const { return minute_; }
    void setSecond(int32_t value) { second_ = value; }
    int32_t getSecond() const { return second_; }

    // Sets the fields to the current local time and saves; the save's result.
    int updateDatetime();
    // The stored time in the local time zone, the seconds taken as 0 and
    // daylight saving time left to the system to determine.
    std::time_t getDatetime() const;

    // No file: every field stays 0.
    int load();
    int save();

private:
    int32_t year_ = 0;
    int32_t month_ = 0;
    int32_t day_ = 0;
    int32_t hour_ = 0;
    int32_t minute_ = 0;
    int32_t second_ = 0;
};

}  // namespace tenmori
