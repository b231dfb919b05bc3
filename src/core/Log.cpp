/*
 * Builds one TAB-separated line per call and appends it to the log file. The public wrappers
 * differ only in level and argument shape: they turn integers into decimal text and lead through
 * writeLog or writeLogWithValues to writeLine, which formats the line, finds the path, takes the
 * process-wide lock and writes. The text is complete before the lock is requested, so the lock
 * covers just the opening, writing and closing of the file. Bad arguments, unknown levels and path
 * failures only return a code, while a lock, open or write failure also sends the line to stderr.
 */
#include "core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

// These limits apply to the message and the extra text separately, and are applied before line
// breaks are dropped: a message cut to 3072 bytes that holds two line breaks ends up as 3070.
constexpr size_t kMaxTextBytes = 3072;
constexpr size_t kMaxFunctionBytes = 4096;

// The process-wide log lock. A writer waits a bounded time for it; a line
// that still cannot be written goes to stderr instead of vanishing.
std::timed_mutex& logMutex() {
    // A function-local static is built on the first call, and the language makes that thread-safe,
    // so logging works even from code that runs before initLogMutex.
    static std::timed_mutex mutex;
    return mutex;
}

// Takes an unsigned char so that bytes from 0x80 up, the parts of multi-byte UTF-8 characters, do
// not compare as negative numbers and get taken for control characters.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Function name, message and extra text: line breaks are removed (CR LF and
// CR count as LF, every LF is dropped), so one call stays one line; every
// other byte, a TAB included, is written as given.
void appendText(std::string& line, std::string_view text) {
    // Nothing takes the place of a removed break: a, CR, LF, b becomes ab.
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') continue;
        line += ch;
    }
}

// Login id, keys and values are written as given, but a control character
// (a line break or a TAB above all) becomes a blank: a value cannot forge a
// line or a field.
void appendValue(std::string& line, std::string_view text) {
    // Every character yields exactly one, so the length is kept: a, CR, LF, b becomes a, two
    // blanks, b.
    for (char ch : text) line += isControl(static_cast<unsigned char>(ch)) ? ' ' : ch;
}

// Any stat failure counts as absent, a folder that may not be searched as well as a missing file.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// One key and value, both borrowed: the strings must stay alive until writeLine returns.
struct Pair {
    const char* key;
    const char* value;
};

// The one place where a line is formed and written. Time, function name and line number are in
// every line; message, extra text, login id and pairs follow in that order, each behind its own
// TAB and only when present, so the number of fields varies. sourcePath must not be null, but only
// the function name and the line number go into the text.
int writeLine(int level, const char* sourcePath, const char* functionName, int line, const char* message,
              const char* extra, const char* loginId, const Pair* pairs, size_t pairCount) {
    if (sourcePath == nullptr || functionName == nullptr || line <= 0) return kErrBadArgument;

    // The stamp is cut by position: four characters of year, then two each for month, day, hour,
    // minute and second. A stamp shorter than 12 characters would make the last append throw.
    const std::string stamp = getCurrentDatetimestr();
    std::string text;
    text.reserve(256);
    text += '[';
    text.append(stamp, 0, 4);
    text += '/';
    text.append(stamp, 4, 2);
    text += '/';
    text.append(stamp, 6, 2);
    text += ' ';
    text.append(stamp, 8, 2);
    text += ':';
    text.append(stamp, 10, 2);
    text += ':';
    text.append(stamp, 12, 2);
    text += "]\t";
    appendText(text, cutUtf8(functionName, kMaxFunctionBytes));
    text += '\t';
    text += std::to_string(line);
    if (present(message)) {
        text += '\t';
        appendText(text, cutUtf8(message, kMaxTextBytes));
    }
    if (present(extra)) {
        text += '\t';
        appendText(text, cutUtf8(extra, kMaxTextBytes));
    }
    if (present(loginId)) {
        text += "\tloginId:";
        appendValue(text, loginId);
    }
    for (size_t i = 0; i < pairCount; ++i) {
        // A pair drops out as a whole and the ones after it are still written, so a gap in the
        // middle does no harm.
        if (!present(pairs[i].key) || !present(pairs[i].value)) continue;
        text += '\t';
        appendValue(text, pairs[i].key);
        text += ':';
        appendValue(text, pairs[i].value);
    }
    text += '\n';

    std::string path;
    // A log file that already exists in the executable folder wins; otherwise the data folder is
    // used, and only that lookup asks for the folder to be created. The choice is made anew for
    // every line, so a log file placed in the first folder takes over from the next call on.
    int rc = getLogFilepath(&path, level, kLocationExecutableFolder, false);
    if (rc != kOk) return rc;
    if (!fileExists(path)) {
        rc = getLogFilepath(&path, level, kLocationDataFolder, true);
        if (rc != kOk) return rc;
    }
    // For other levels the path is only the folder with a slash, so they are refused before the
    // open.
    if (level != kLogLevelInfo && level != kLogLevelError) return kErrLogOpen;

    // Deferred so that the wait can be bounded: a holder stuck in a slow write delays another
    // caller for about five seconds, not for good. The guard gives the lock back on every return
    // below.
    std::unique_lock<std::timed_mutex> lock(logMutex(), std::defer_lock);
    if (!lock.try_lock_for(std::chrono::seconds(5))) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        return kErrMutexLock;
    }
    int fd = -1;
    // Up to ten immediate tries get past brief failures such as an interrupted open. A file made
    // here is readable and writable by its owner only.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        // A link in the log's place is refused, never followed.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // O_NOFOLLOW reports a link as ELOOP, and another try would meet the same link.
        if (fd < 0 && errno == ELOOP) break;
    }
    if (fd < 0) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        return kErrLogOpen;
    }
    // One write per line, appended: lines of several threads never interleave.
    const bool written = writeFully(fd, text);
    ::close(fd);
    if (!written) {
        // stderr gets the whole line, even if its beginning already reached the file.
        std::fwrite(text.data(), 1, text.size(), stderr);
        return kErrShortWrite;
    }
    return kOk;
}

// The wrappers pass c_str() of the returned temporary. It lives until the end of the full
// expression, hence through the whole logging call, but the pointer must not be kept beyond it.
std::string number(int64_t value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

// Builds the lock ahead of the first line. Repeated calls find the same mutex and change nothing.
int initLogMutex() {
    (void)logMutex();
    return kOk;
}

int getLogFilepath(std::string* buffer, int level, int kind, bool create) {
    if (buffer == nullptr) return kErrBadArgument;
    std::string folder;
    // The final false keeps the folder lookup from logging; a logged failure there would lead back
    // into the writer that asked for the path.
    int rc = getFileOutputDirpath(&folder, kind, create, false);
    if (rc != kOk) return rc;
    *buffer = folder + "/";
    // *buffer is first touched after the lookup succeeded, so a failure leaves the caller's text
    // as it was.
    if (level == kLogLevelInfo || level == kLogLevelError) *buffer += "QVD.log";
    return kOk;
}

int writeLog(int level, const char* sourcePath, const char* functionName, int line, const char* message,
             const char* extra) {
    return writeLine(level, sourcePath, functionName, line, message, extra, nullptr, nullptr, 0);
}

// The array fixes the order of the fields, key1 to key9. Arguments the caller omits arrive as null
// from the declared defaults, and writeLine skips them.
int writeLogWithValues(int level, const char* sourcePath, const char* functionName, int line, const char* message,
                       const char* loginId, const char* key1, const char* value1, const char* key2, const char* value2,
                       const char* key3, const char* value3, const char* key4, const char* value4, const char* key5,
                       const char* value5, const char* key6, const char* value6, const char* key7, const char* value7,
                       const char* key8, const char* value8, const char* key9, const char* value9) {
    const Pair pairs[] = {{key1, value1}, {key2, value2}, {key3, value3}, {key4, value4}, {key5, value5},
                          {key6, value6}, {key7, value7}, {key8, value8}, {key9, value9}};
    return writeLine(level, sourcePath, functionName, line, message, nullptr, loginId, pairs, 9);
}

int writeInfoLog(const char* s, const char* f, int l, const char* message) {
    return writeLog(kLogLevelInfo, s, f, l, message, "");
}

int writeErrorLog(const char* s, const char* f, int l, const char* message) {
    return writeLog(kLogLevelError, s, f, l, message, "");
}

// Here and below s, f, l and m are handed on as source path, function name, line number and
// message, and each k goes with the v of the same number.
int writeInfoLogWithTwoStrings(const char* s, const char* f, int l, const char* m, const char* loginId, const char* k1,
                               const char* v1, const char* k2, const char* v2) {
    return writeLogWithValues(kLogLevelInfo, s, f, l, m, loginId, k1, v1, k2, v2);
}

int writeInfoLogWithThreeStrings(const char* s, const char* f, int l, const char* m, const char* loginId,
                                 const char* k1, const char* v1, const char* k2, const char* v2, const char* k3,
                                 const char* v3) {
    return writeLogWithValues(kLogLevelInfo, s, f, l, m, loginId, k1, v1, k2, v2, k3, v3);
}

int writeInfoLogWithFiveStrings(const char* s, const char* f, int l, const char* m, const char* loginId, const char* k1,
                                const char* v1, const char* k2, const char* v2, const char* k3, const char* v3,
                                const char* k4, const char* v4, const char* k5, const char* v5) {
    return writeLogWithValues(kLogLevelInfo, s, f, l, m, loginId, k1, v1, k2, v2, k3, v3, k4, v4, k5, v5);
}

int writeInfoLogWithSevenStrings(const char* s, const char* f, int l, const char* m, const char* loginId,
                                 const char* k1, const char* v1, const char* k2, const char* v2, const char* k3,
                                 const char* v3, const char* k4, const char* v4, const char* k5, const char* v5,
                                 const char* k6, const char* v6, const char* k7, const char* v7) {
    return writeLogWithValues(kLogLevelInfo, s, f, l, m, loginId, k1, v1, k2, v2, k3, v3, k4, v4, k5, v5, k6, v6, k7,
                              v7);
}

// An integer value does not drop its pair: 0 becomes the text 0, which is not empty.
int writeInfoLogWithTwoIntegers(const char* s, const char* f, int l, const char* m, const char* loginId, const char* k1,
                                int64_t v1, const char* k2, int64_t v2) {
    return writeLogWithValues(kLogLevelInfo, s, f, l, m, loginId, k1, number(v1).c_str(), k2, number(v2).c_str());
}

int writeErrorLogWithLoginId(const char* s, const char* f, int l, const char* m, const char* loginId) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId);
}

int writeErrorLogWithString(const char* s, const char* f, int l, const char* m, const char* loginId, const char* k1,
                            const char* v1) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, v1);
}

// getLock reports its failures through this wrapper. writeLine takes the log lock directly rather
// than through getLock, so a failed getLock does not come back to itself that way.
int writeErrorLogWithInteger(const char* s, const char* f, int l, const char* m, const char* loginId, const char* k1,
                             int64_t v1) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, number(v1).c_str());
}

int writeErrorLogWithTwoIntegers(const char* s, const char* f, int l, const char* m, const char* loginId,
                                 const char* k1, int64_t v1, const char* k2, int64_t v2) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, number(v1).c_str(), k2, number(v2).c_str());
}

int writeErrorLogWithStringAndInteger(const char* s, const char* f, int l, const char* m, const char* loginId,
                                      const char* k1, const char* v1, const char* k2, int64_t v2) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, v1, k2, number(v2).c_str());
}

int writeErrorLogWithTwoStringsAndInteger(const char* s, const char* f, int l, const char* m, const char* loginId,
                                          const char* k1, const char* v1, const char* k2, const char* v2,
                                          const char* k3, int64_t v3) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, v1, k2, v2, k3, number(v3).c_str());
}

int writeErrorLogWithStringAndTwoIntegers(const char* s, const char* f, int l, const char* m, const char* loginId,
                                          const char* k1, const char* v1, const char* k2, int64_t v2, const char* k3,
                                          int64_t v3) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, v1, k2, number(v2).c_str(), k3,
                              number(v3).c_str());
}

int writeErrorLogWithThreeIntegers(const char* s, const char* f, int l, const char* m, const char* loginId,
                                   const char* k1, int64_t v1, const char* k2, int64_t v2, const char* k3, int64_t v3) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, number(v1).c_str(), k2, number(v2).c_str(), k3,
                              number(v3).c_str());
}

// The arguments keep their order in the line, so the string pair stands between the second and the
// last integer.
int writeErrorLogWithTwoIntegersStringAndInteger(const char* s, const char* f, int l, const char* m,
                                                 const char* loginId, const char* k1, int64_t v1, const char* k2,
                                                 int64_t v2, const char* k3, const char* v3, const char* k4,
                                                 int64_t v4) {
    return writeLogWithValues(kLogLevelError, s, f, l, m, loginId, k1, number(v1).c_str(), k2, number(v2).c_str(), k3,
                              v3, k4, number(v4).c_str());
}

}  // namespace tenmori
