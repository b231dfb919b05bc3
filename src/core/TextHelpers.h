#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/ErrorInfo.h"
#include "core/ResultCodes.h"

namespace tenmori {

// ---- Numbers and paths ----

// Reads hexadecimal digits '0'-'9' and 'a'-'f' from the start of the text and
// stops at the first other character (upper-case letters too); more than 16
// digits wrap. 0 for null.
int64_t convHexstrToLong(const char* text);
// The same with a 32-bit unsigned result.
uint32_t convHexstrToInt(const char* text);

// Splits a path at the last separator (the first character of `separator`):
// the name gets the text behind it, or the whole path when there is no
// separator or the path ends with one; the parent, when given, gets the part
// before the separator and is empty when the name is the whole path.
// 9005 (logged) for a null name, path or separator or an empty separator.
int getNameFromPath(std::string* parent, std::string* name, const char* path, const char* separator);

// The path with its last name (the text behind the last '/') replaced by
// `name`, taken as it is; a path without '/' gives "/" and the name.
std::string renamedPath(std::string_view path, std::string_view name);

// The text behind the last '.' of the path's name ("" without a dot), at most
// size - 1 bytes, never cut inside a character. 9005 for a null buffer or path.
int getExtensionFromPath(std::string* buffer, size_t size, const char* path);
// The kind text of the path's extension, at most size - 1 bytes.
int getFileTypeText(std::string* buffer, size_t size, const char* path);
// The kind text of an extension (exact, case-sensitive): 画像, 動画, 音声, Word,
// PowerPoint, Excel, Pdf, テキスト or その他; at most size - 1 bytes. 9005 for a
// null buffer or extension (the buffer then unchanged).
int getFileTypeTextFromExtension(std::string* buffer, size_t size, const char* extension);

// Write the source's bytes to the destination with ASCII letters lower-cased
// (upper-cased), one byte for one byte and without a terminator; the
// destination is zero-filled by the caller and longer than the source.
// Nothing happens when either is null.
void convToLowerStr(char* destination, const char* source);
void convToUpperStr(char* destination, const char* source);

// True when every text is non-null and non-empty.
template <class... Texts>
constexpr bool present(const Texts*... texts) {
    static_assert((std::is_same_v<Texts, char> && ...), "present() takes texts");
    return ((texts != nullptr && *texts != '\0') && ...);
}

// The text, or "" for a null one.
constexpr const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The sum of two sizes or counts, held at the largest (or smallest) int64_t
// value instead of overflowing: totals over values from a reply never wrap.
constexpr int64_t addSaturating(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

// A byte count for people: "1023B", "1.5KB", "1024.0KB", "1.0MB", "1.0GB",
// "1.0TB". 9005 for a null buffer (logged) or a negative count (not logged).
int getSizeText(std::string* buffer, int64_t bytes);

// ---- Dates and times ----

// A date-time of the backup schedule: year, month (1-12), day, hour, minute,
// second and one further field the helpers leave alone.
struct DatetimeRecord {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t reserved = 0;
};

// A 14-digit date-time YYYYMMDDhhmmss as "YYYY/MM/DD hh:mm:ss" (or
// "YYYY/MM/DD"). The digits are taken as they are; a shorter text gives the
// form as far as the text goes. 9005 (logged) when either is null.
int convDatetimeToDatetimestr(std::string* destination, const char* datetime);
int convDatetimeToDatestr(std::string* destination, const char* datetime);

// Copies all seven fields; nothing when either is null.
void copyDatetime(DatetimeRecord* destination, const DatetimeRecord* source);

// The system's time of day.
int getTimeOfDay(struct timeval* time, void* timeZone = nullptr);

// One time slot of the backup schedule with the schedule's kind and weekdays.
struct BackupTiming {
    char timingFlg = 0;     // '1' every day, anything else every week
    bool weekdays[7] = {};  // Monday .. Sunday
    int hour = 0;
    int minute = 0;
};

// The most recent moment at which the slot was due, as seen at `now`: today
// at the slot's time when that has passed (for a weekly schedule only on a
// chosen weekday), else the nearest earlier due day, at most a week back;
// second 0. Local time throughout. 9003 (logged) for a weekly schedule
// without a weekday, the record then unchanged; 9005 for a null record.
int getLastTimeAutobackupDatetime(DatetimeRecord* datetime, const BackupTiming& timing, time_t now);

// The same for slot 1, 2 or 3 of the backup settings, at the current time.
template <class Settings>
int getLastTimeAutobackupDatetime(DatetimeRecord* datetime, const Settings* settings, int slot) {
    if (datetime == nullptr || settings == nullptr) return kErrBadArgument;
    BackupTiming timing;
    timing.timingFlg = settings->getBackupTimingFlg();
    timing.weekdays[0] = settings->getBackupTimingWeekMonday() != 0;
    timing.weekdays[1] = settings->getBackupTimingWeekTuesday() != 0;
    timing.weekdays[2] = settings->getBackupTimingWeekWednesday() != 0;
    timing.weekdays[3] = settings->getBackupTimingWeekThursday() != 0;
    timing.weekdays[4] = settings->getBackupTimingWeekFriday() != 0;
    timing.weekdays[5] = settings->getBackupTimingWeekSaturday() != 0;
    timing.weekdays[6] = settings->getBackupTimingWeekSunday() != 0;
    timing.hour = settings->getBackupTimingHour(slot);
    timing.minute = settings->getBackupTimingMin(slot);
    return getLastTimeAutobackupDatetime(datetime, timing, std::time(nullptr));
}

// ---- Text conversion ----

// A copy of the first `length` bytes followed by a zero byte. Null, with *rc
// untouched, for a null rc or text; null with 9004 when memory runs out
// (recorded in `info` when given, else logged); else *rc = 0.
std::unique_ptr<char[]> mallocUtf8ToUnicode(int* rc, const char* text, size_t length, ErrorInfo* info = nullptr);

// The NFC form of the first `length` bytes, complete, in a zero-filled buffer
// of at least length + 1 bytes (a shorter form is followed by zero bytes).
// Null, with *rc untouched, for a null rc or text; null with 9004 when memory
// runs out (recorded in `info` when given, else logged); else *rc = 0.
std::unique_ptr<char[]> mallocUnicodeToUtf8(int* rc, const char* text, size_t length, ErrorInfo* info = nullptr);

// The NFC (NFD) form of the text, at most size - 1 bytes, never cut inside a
// character. 9005 for a null destination or text (logged) or a size of 0 or
// less (not logged); 9003 when the text cannot be normalised.
int convToNfc(std::string* destination, int64_t size, const char* text);
int convToNfd(std::string* destination, int64_t size, const char* text);

// Replaces every occurrence of `search` by `replacement`, left to right; the
// search goes on behind each inserted replacement. Nothing for a null
// argument or an empty search text.
void replaceString(std::string* buffer, const char* search, const char* replacement);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF). Local names need not be: a name that is not
// cannot go to the service.
bool isValidUtf8(std::string_view text);

// Rotates letters within their own case and digits among the digits;
// `unscrambleString` undoes it. Every other byte is left as it is.
void scrambleString(std::string* text);
void unscrambleString(std::string* text);

// Hashes a std::string key by its text, so that a map or set keyed by
// std::string (with std::equal_to<>) is looked up by a std::string_view
// without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

}  // namespace tenmori
