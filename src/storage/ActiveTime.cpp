/*
 * Keeps a local date and time as six calendar integers and converts them from and to time_t.
 * updateDatetime takes the clock and saves at once; load and save must stream the six in the same
 * order.
 */
#include "storage/ActiveTime.h"

namespace tenmori {

ActiveTime::ActiveTime(const char* accountId) : AccountSettings(accountId, "QVDActiveTime.dat", __FILE__) {}

int ActiveTime::updateDatetime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    year_ = local.tm_year + 1900;
    month_ = local.tm_mon + 1;
    day_ = local.tm_mday;
    hour_ = local.tm_hour;
    minute_ = local.tm_min;
    second_ = local.tm_sec;
    return save();
}

std::time_t ActiveTime::getDatetime() const {
    std::tm local{};
    // struct tm counts years from 1900 and months from 0: March 2024, held as 2024 and 3, goes in
    // as 124 and 2.
    local.tm_year = year_ - 1900;
    local.tm_mon = month_ - 1;
    local.tm_mday = day_;
    local.tm_hour = hour_;
    local.tm_min = minute_;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

int ActiveTime::load() {
    int32_t values[6] = {year_, month_, day_, hour_, minute_, second_};
    int code = loadFields([&](RecordReader& in) {
        for (int32_t& value : values) {
            if (!in.getInt32(&value)) return false;
        }
        return true;
    });
    // The fields change only after a full read, so a file that ends early leaves them as they
    // were.
    if (code != 0) return code;
    year_ = values[0];
    month_ = values[1];
    day_ = values[2];
    hour_ = values[3];
    minute_ = values[4];
    second_ = values[5];
    return 0;
}

int ActiveTime::save() {
    return saveFields([&](RecordWriter& out) {
        for (int32_t value : {year_, month_, day_, hour_, minute_, second_}) out.putInt32(value);
    });
}

}  // namespace tenmori
