/*
 * Declares the process-wide line logger: two general writers that take the level as an argument,
 * and a family of wrappers that fix the level and the number and types of the pairs. A call names
 * its place in the source first, which TM_LOG_HERE supplies, then the message and, where the form
 * has them, login id and pairs. The writers return 0 when the line reached the file and an error
 * code otherwise. Several threads may log at once, because lines are appended under one shared
 * lock, and no setup call is needed before the first line.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tenmori {

// The level is not written into the line, and both levels share one file, so only the text itself
// tells an info line from an error line.
inline constexpr int kLogLevelInfo = 1;
// Info and error are the only levels that get written; with any other value the writers return an
// error code and write no line.
inline constexpr int kLogLevelError = 2;

// Prepares the process-wide log lock; 0, or 1118 when it cannot be made.
int initLogMutex();

// Writes "<folder>/QVD.log" for levels 1 and 2 ("<folder>/" for any other
// level) into *buffer, the folder taken from getFileOutputDirpath(kind, create)
// without logging. 9005 for a null buffer; a folder failure is returned as is.
int getLogFilepath(std::string* buffer, int level, int kind, bool create);

// The plain writer: one line with the message and an optional extra text.
int writeLog(int level, const char* sourcePath, const char* functionName, int line, const char* message,
             const char* extra);

// The key/value writer: message, optional login id and up to nine pairs; a
// pair with a null or empty key or value is left out.
int writeLogWithValues(int level, const char* sourcePath, const char* functionName, int line, const char* message,
                       const char* loginId, const char* key1 = nullptr, const char* value1 = nullptr,
                       const char* key2 = nullptr, const char* value2 = nullptr, const char* key3 = nullptr,
                       const char* value3 = nullptr, const char* key4 = nullptr, const char* value4 = nullptr,
                       const char* key5 = nullptr, const char* value5 = nullptr, const char* key6 = nullptr,
                       const char* value6 = nullptr, const char* key7 = nullptr, const char* value7 = nullptr,
                       const char* key8 = nullptr, const char* value8 = nullptr, const char* key9 = nullptr,
                       const char* value9 = nullptr);

// Fixed-arity wrappers. Integer values are written in decimal ("%lld").
int writeInfoLog(const char* sourcePath, const char* functionName, int line, const char* message);
// Carries no login id and no pairs; use one of the forms below when the line has to name an
// account or a value.
int writeErrorLog(const char* sourcePath, const char* functionName, int line, const char* message);
// A null or empty value costs only its own pair; the rest of the line is still written.
int writeInfoLogWithTwoStrings(const char* sourcePath, const char* functionName, int line, const char* message,
                               const char* loginId, const char* key1, const char* value1, const char* key2,
                               const char* value2);
// Pairs appear as key:value in argument order, each after a TAB.
int writeInfoLogWithThreeStrings(const char* sourcePath, const char* functionName, int line, const char* message,
                                 const char* loginId, const char* key1, const char* value1, const char* key2,
                                 const char* value2, const char* key3, const char* value3);
// Also serves for four pairs: pass null as the fifth key and that pair is left out.
int writeInfoLogWithFiveStrings(const char* sourcePath, const char* functionName, int line, const char* message,
                                const char* loginId, const char* key1, const char* value1, const char* key2,
                                const char* value2, const char* key3, const char* value3, const char* key4,
                                const char* value4, const char* key5, const char* value5);
// The widest wrapper. Eight or nine pairs need writeLogWithValues, which takes the level
// explicitly.
int writeInfoLogWithSevenStrings(const char* sourcePath, const char* functionName, int line, const char* message,
                                 const char* loginId, const char* key1, const char* value1, const char* key2,
                                 const char* value2, const char* key3, const char* value3, const char* key4,
                                 const char* value4, const char* key5, const char* value5, const char* key6,
                                 const char* value6, const char* key7, const char* value7);
// Values are signed, so a negative number keeps its minus sign.
int writeInfoLogWithTwoIntegers(const char* sourcePath, const char* functionName, int line, const char* message,
                                const char* loginId, const char* key1, int64_t value1, const char* key2,
                                int64_t value2);
// With a null or empty login id the loginId field is left out and the message stands alone.
int writeErrorLogWithLoginId(const char* sourcePath, const char* functionName, int line, const char* message,
                             const char* loginId);
// Control characters in the value become blanks, so a text with line breaks still fits in one
// line.
int writeErrorLogWithString(const char* sourcePath, const char* functionName, int line, const char* message,
                            const char* loginId, const char* key1, const char* value1);
// Suits an errno value. Arguments are evaluated in no fixed order, so save errno in a local first
// when another argument calls a function that may change it.
int writeErrorLogWithInteger(const char* sourcePath, const char* functionName, int line, const char* message,
                             const char* loginId, const char* key1, int64_t value1);
// Narrower integers widen to int64_t without loss, so an int can be passed as it is.
int writeErrorLogWithTwoIntegers(const char* sourcePath, const char* functionName, int line, const char* message,
                                 const char* loginId, const char* key1, int64_t value1, const char* key2,
                                 int64_t value2);
// The string pair comes first in the line whichever of the two matters more; the parameter types
// allow no other order.
int writeErrorLogWithStringAndInteger(const char* sourcePath, const char* functionName, int line, const char* message,
                                      const char* loginId, const char* key1, const char* value1, const char* key2,
                                      int64_t value2);
// The number is written even when both strings are null, which leaves message, login id and the
// third pair.
int writeErrorLogWithTwoStringsAndInteger(const char* sourcePath, const char* functionName, int line,
                                          const char* message, const char* loginId, const char* key1,
                                          const char* value1, const char* key2, const char* value2, const char* key3,
                                          int64_t value3);
// An integer pair is left out only through its key: a null or empty key2 removes value2 from the
// line.
int writeErrorLogWithStringAndTwoIntegers(const char* sourcePath, const char* functionName, int line,
                                          const char* message, const char* loginId, const char* key1,
                                          const char* value1, const char* key2, int64_t value2, const char* key3,
                                          int64_t value3);
// The integers are turned into text for the length of the call, and nothing of them is kept
// afterwards.
int writeErrorLogWithThreeIntegers(const char* sourcePath, const char* functionName, int line, const char* message,
                                   const char* loginId, const char* key1, int64_t value1, const char* key2,
                                   int64_t value2, const char* key3, int64_t value3);
// Without value3 the fourth pair follows directly on the second: key1, key2, key4.
int writeErrorLogWithTwoIntegersStringAndInteger(const char* sourcePath, const char* functionName, int line,
                                                 const char* message, const char* loginId, const char* key1,
                                                 int64_t value1, const char* key2, int64_t value2, const char* key3,
                                                 const char* value3, const char* key4, int64_t value4);

// The place of the call: TM_LOG_HERE expands to the source, function and line arguments.
#define TM_LOG_HERE __FILE__, __func__, __LINE__

}  // namespace tenmori
