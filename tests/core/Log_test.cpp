/*
 * Checks the log writers by writing real lines to QVD.log in the data folder and reading the file
 * back. The fixture removes the log before each test, lines() splits it at line feeds, and body()
 * checks and strips the time stamp so that the remaining fields can be compared as exact text. On
 * that base the tests cover field layout, refused arguments, the choice of file, concurrent
 * writers, the cutting of long texts, the pairs an ErrorInfo adds and the lines getLock leaves on
 * failure. The tests share one file on disk, so they must not run at the same time on the same
 * data folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/TestEnv.h"
#include "core/ErrorInfo.h"
#include "core/Lock.h"
#include "core/Log.h"
#include "core/Messages.h"

namespace tenmori {
namespace {

using test::dataFolder;
using test::readWholeFile;
using test::removeTree;

// Each test starts with no log; the fields after the time stamp are compared
// byte for byte.
class LogTest : public ::testing::Test {
protected:
    // gtest calls this before each test, and the table-driven tests call it again for each case,
    // so that the file holds just that case's line. The second path is relative and removes a log
    // that a test left in the current folder.
    void SetUp() override {
        removeTree(dataFolder() + "/QVD.log");
        removeTree("QVD.log");
    }
    static std::string logPath() { return dataFolder() + "/QVD.log"; }
    // Returns the lines without their LF. The last line needs its LF too: "a\nb" fails the test
    // and gives just "a".
    static std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string all = readWholeFile(logPath());
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "line without LF";
            if (end == std::string::npos) break;
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // The line without its time field.
    static std::string body(const std::string& line) {
        // Static, so that the pattern is compiled once and not again for each of the 1600 lines of
        // the concurrency test.
        static const std::regex stamp(R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\]\t)");
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp takes 22 bytes: 21 from bracket to bracket and the TAB. EXPECT_TRUE does not
        // stop the test, so a line shorter than that makes substr throw.
        return line.substr(22);
    }
};

// A null or empty message or extra is left out together with its TAB, so "fn" and 12 alone give
// "fn\t12". In the last case the function name keeps its own TAB, which then stands next to the
// separator and gives two in a row.
TEST_F(LogTest, PlainWriterLayout) {
    struct Case {
        const char* function;
        const char* message;
        const char* extra;
        const char* expected;
    };
    // Only line breaks go; a TAB or another control byte stays as given.
    const Case cases[] = {
        {"fn", "a\r\nb\rc\nd", nullptr, "fn\t12\tabcd"},
        {"fn", nullptr, nullptr, "fn\t12"},
        {"fn", "", "", "fn\t12"},
        {"fn", "msg", "ex\ntra", "fn\t12\tmsg\textra"},
        {"fn", "tab\there", "ex\ttra\x01", "fn\t12\ttab\there\tex\ttra\x01"},
        {"f\r\nn\t", "m", nullptr, "fn\t\t12\tm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SetUp();
        // The level and the source path are passed in but do not show up in the expected line.
        ASSERT_EQ(writeLog(kLogLevelError, "src.cpp", c.function, 12, c.message, c.extra), 0);
        auto got = lines();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(body(got[0]), c.expected);
    }
}

// A pair with an empty name (the one with "skipped") or an empty value ("b") is left out whole,
// and the pairs after it still follow. Integer pairs have no empty form: 0 and -1 are both
// written.
TEST_F(LogTest, KeyValueWriterLayout) {
    ASSERT_EQ(writeLogWithValues(kLogLevelInfo, "s", "login", 7, "ログイン", "user1", "a", "1", "", "skipped", "b", "",
                                 "c", "3"),
              0);
    ASSERT_EQ(writeErrorLogWithTwoIntegers("s", "f", 1, "m", "", "statusCode", 0, "errorCode", -1), 0);
    // The LF and the TAB in the value each become a blank, whereas the plain writer drops an LF
    // and keeps a TAB.
    ASSERT_EQ(writeErrorLogWithStringAndInteger("s", "f", 2, "m", nullptr, "url", "x\ny\tz", "errno", 35), 0);
    auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(body(got[0]), "login\t7\tログイン\tloginId:user1\ta:1\tc:3");
    EXPECT_EQ(body(got[1]), "f\t1\tm\tstatusCode:0\terrorCode:-1");
    // A value cannot start a line or a field of its own.
    EXPECT_EQ(body(got[2]), "f\t2\tm\turl:x y z\terrno:35");
}

TEST_F(LogTest, RefusedLines) {
    EXPECT_EQ(writeLog(kLogLevelError, "s", "f", 0, "m", nullptr), 9005);
    EXPECT_EQ(writeLog(kLogLevelError, nullptr, "f", 1, "m", nullptr), 9005);
    EXPECT_EQ(writeLog(kLogLevelError, "s", nullptr, 1, "m", nullptr), 9005);
    EXPECT_EQ(writeLog(3, "s", "f", 1, "m", nullptr), 1091);
    // Read after all four refused calls: none of them may leave even part of a line.
    EXPECT_TRUE(readWholeFile(logPath()).empty());
    // An empty function name still gives its (empty) field.
    ASSERT_EQ(writeLog(kLogLevelError, "s", "", 9, nullptr, nullptr), 0);
    EXPECT_EQ(body(lines().at(0)), "\t9");
}

// Which file was chosen shows in the line counts: the data folder's log grows from one line to
// two, then stays at two when the third line goes to the log beside the executable.
TEST_F(LogTest, LogFileIsPrivateAndAnInstalledLogWins) {
    ASSERT_EQ(writeInfoLog("s", "f", 1, "one"), 0);
    EXPECT_EQ(test::fileMode(logPath()), 0600);
    EXPECT_EQ(test::fileMode(dataFolder()), 0700);

    // A log in the current folder is not the client's.
    test::writeWholeFile("QVD.log", "");
    ASSERT_EQ(writeInfoLog("s", "f", 1, "two"), 0);
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(readWholeFile("QVD.log"), "");

    // One beside the executable is.
    const std::string installed = test::executableFolder() + "/QVD.log";
    test::writeWholeFile(installed, "");
    ASSERT_EQ(writeInfoLog("s", "f", 1, "three"), 0);
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_NE(readWholeFile(installed).find("\tthree\n"), std::string::npos);
    // SetUp does not remove this file. If it stayed, later tests would write to it and find
    // nothing in the data folder.
    removeTree(installed);
}

// A link in the log's place is refused; what it points at stays untouched.
TEST_F(LogTest, LinkInPlaceOfTheLogIsRefused) {
    test::TempDir dir;
    const std::string target = dir.file("target");
    test::writeWholeFile(target, "keep");
    ASSERT_EQ(writeInfoLog("s", "f", 1, "one"), 0);  // makes the data folder
    // symlink fails when the name already exists, so the real log has to go first.
    removeTree(logPath());
    ASSERT_EQ(::symlink(target.c_str(), logPath().c_str()), 0);
    EXPECT_EQ(writeErrorLog("s", "f", 1, "two"), 1091);
    EXPECT_EQ(readWholeFile(target), "keep");
    removeTree(logPath());
}

// Each thread's value is 300 copies of its own letter. Lines mixed by two writers would show a
// second letter, a wrong length or a missing field, and a lost line would spoil the total of 8 *
// 200 = 1600.
TEST_F(LogTest, ConcurrentWritersProduceWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing its own t while the threads
        // run.
        threads.emplace_back([t] {
            std::string value(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) {
                // Numbering starts at 1, as the writer refuses 0 with 9005.
                EXPECT_EQ(writeErrorLogWithString("s", "worker", i + 1, "m", nullptr, "v", value.c_str()), 0);
            }
        });
    }
    for (auto& th : threads) th.join();
    auto got = lines();
    ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kLines));
    for (const auto& line : got) {
        std::string b = body(line);
        size_t v = b.find("\tv:");
        ASSERT_NE(v, std::string::npos);
        std::string value = b.substr(v + 3);
        ASSERT_EQ(value.size(), 300u);
        EXPECT_EQ(value.find_first_not_of(value[0]), std::string::npos);
    }
}

// Each character takes three bytes in UTF-8, so the 6000 bytes exceed the 3072 allowed here, and a
// cut inside a character would leave a length that is no multiple of 3.
TEST_F(LogTest, LongTextsAreCutAtCharacterBoundary) {
    std::string message;
    for (int i = 0; i < 2000; ++i) message += "あ";  // 6000 bytes
    ASSERT_EQ(writeErrorLog("s", "f", 1, message.c_str()), 0);
    std::string b = body(lines().at(0));
    std::string logged = b.substr(std::string("f\t1\t").size());
    EXPECT_LE(logged.size(), 3072u);
    EXPECT_EQ(logged.size() % 3, 0u);
}

struct ErrorInfoCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*fill)(ErrorInfo&);
    // What has to follow the message, leading TAB included; empty when no pair is expected.
    const char* expectedPairs;
};

TEST_F(LogTest, ErrorInfoPairOrder) {
    const ErrorInfoCase cases[] = {
        {"errno only",
         [](ErrorInfo& e) {
             e.setError(1078, "Utils/Transmission", "upload", 120, nullptr);
             e.setErrno(60);
         },
         "\terrno:60"},
        {"file with parent and status",
         [](ErrorInfo& e) {
             e.setError(1078, "s", "upload", 120, nullptr);
             e.setFilepath("/a/b.txt");
             // A size of 0 is still written, and so is the error code 0 below.
             e.setFileSize(0);
             e.setParentId("123");
             e.setStatusCode(500);
             e.setErrorCode(0);
         },
         "\tfilepath:/a/b.txt\tfileSize:0\tparentId:123\tstatusCode:500\terrorCode:0"},
        {"status without file",
         [](ErrorInfo& e) {
             e.setError(1078, "s", "upload", 120, nullptr);
             // With neither a path nor a parent set, the status is left out and the line ends with
             // the message.
             e.setStatusCode(404);
         },
         ""},
        {"api wins over url",
         [](ErrorInfo& e) {
             e.setError(1078, "s", "upload", 120, nullptr);
             e.setApiUri("/service/qvd/x");
             e.setApiMethod("GET");
             // All three are set, and the url is the one left out.
             e.setUrl("https://h/service/qvd/x");
         },
         "\tapiUri:/service/qvd/x\tapiMethod:GET"},
        {"last error",
         [](ErrorInfo& e) {
             e.setError(1078, "s", "upload", 120, nullptr);
             e.setLastError(5);
         },
         "\tlastError:5"},
        {"emptied parent still enables status",
         [](ErrorInfo& e) {
             e.setError(1078, "s", "upload", 120, nullptr);
             // No size is set in this case, yet the path brings fileSize:0 with it.
             e.setFilepath("/f");
             e.setParentId("longer");
             // The parentId pair disappears with the empty text, but statusCode and errorCode are
             // still written.
             e.setParentId("");
             e.setStatusCode(503);
             e.setErrorCode(2);
         },
         "\tfilepath:/f\tfileSize:0\tstatusCode:503\terrorCode:2"},
    };
    // The last argument of setError is null in all six cases, so the message has to be the table's
    // text for 1078.
    const std::string prefix = std::string("upload\t120\t") + getErrorMessage(1078);
    for (const auto& c : cases) {
        SetUp();
        ErrorInfo info;
        c.fill(info);
        info.writeLog();
        auto got = lines();
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(body(got[0]), prefix + c.expectedPairs) << c.name;
    }
}

TEST_F(LogTest, ErrorInfoClearAndEmptyRecord) {
    ErrorInfo info;
    info.writeLog();  // no location: refused
    EXPECT_TRUE(lines().empty());
    info.setError(9003, "s", "f", 3, nullptr);
    info.setFilepath("/x");
    info.setErrno(2);
    // Has to undo setError and the later setters alike: the code returns to 0, the texts to null
    // and errno to -1.
    info.clear();
    EXPECT_EQ(info.getCode(), 0);
    EXPECT_EQ(info.getFilepath(), nullptr);
    EXPECT_EQ(info.getSourcePath(), nullptr);
    EXPECT_EQ(info.getErrno(), -1);
    info.setFilepath("");
    EXPECT_EQ(info.getFilepath(), nullptr);  // never set with a value: stays absent
}

// This thread holds m from the first call until m.unlock(), so the calls in between find it taken.
TEST_F(LogTest, GetLock) {
    std::mutex m;
    EXPECT_EQ(getLock(&m), 0);
    // With false the failure is silent, which the check for an empty log confirms.
    EXPECT_EQ(getLock(false, &m), 1120);  // same thread again: busy, no deadlock
    EXPECT_TRUE(lines().empty());

    int other = -1;
    // The join comes before other is read, so a plain int is enough.
    std::thread([&] { other = getLock(true, &m); }).join();
    EXPECT_EQ(other, 1120);
    auto got = lines();
    // This one failed call with true leaves ten lines, all alike after the stamp's time.
    ASSERT_EQ(got.size(), 10u);
    for (const auto& line : got) {
        std::string b = body(line);
        EXPECT_EQ(b.rfind("getLock\t", 0), 0u) << b;
        const std::string tail = "\t排他処理のロックに失敗しました。(RUREV223)\terrno:16";
        EXPECT_EQ(b.substr(b.size() - tail.size()), tail);
    }
    m.unlock();
    std::thread([&] {
        other = getLock(&m);
        // A std::mutex has to be unlocked by the thread that locked it, so this cannot wait until
        // after the join.
        if (other == 0) m.unlock();
    }).join();
    EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace tenmori
