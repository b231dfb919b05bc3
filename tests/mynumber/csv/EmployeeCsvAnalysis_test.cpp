// Reading an employee CSV file before its import: encodings, blank files,
// the line count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestEnv.h"
#include "core/ResultCodes.h"
#include "mynumber/csv/EmployeeCsvAnalysis.h"

namespace tenmori {
namespace {

using employee_csv::analyzeCSV;

// Feeds hand-made byte strings through real files to `analyzeCSV` and checks the result code, line
// count and Shift-JIS flag it returns. Each test writes its bytes with `write` into a folder that
// SetUp creates and TearDown deletes with its contents. One test walks a table of short files with
// awkward line ends, blanks and broken characters; the other builds long files in both encodings
// and expects the number of rows it appended.
class EmployeeCsvAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tenmori-csv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written before the path is returned. Binary mode keeps CR and LF as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path folder_;
};

TEST_F(EmployeeCsvAnalysisTest, EncodingsBlanksAndLineCounts) {
    // "山田" in Shift-JIS: 8E 52 93 63; the full-width space: 81 40.
    const std::string sjisName = "\x8E\x52\x93\x63";
    // A count is expected with 3335 too: " \t\r\n\n  \n" gives 2, because the line with no
    // characters drops out and the two holding blanks stay.
    const struct {
        const char* name;
        std::string bytes;
        int code;
        int lines;
        bool shiftJis;
    } cases[] = {
        {"UTF-8 with LF", "0,K1,山田\n0,K2,佐藤\n", kOk, 2, false},
        {"UTF-8 with CR LF", "0,K1,山田\r\n0,K2,佐藤\r\n", kOk, 2, false},
        {"no break at the end", "0,K1,山田\r\n0,K2,佐藤", kOk, 2, false},
        {"blank lines not counted", "\r\n0,K1\n\n\r\n0,K2\n\n", kOk, 2, false},
        {"a line of blanks counts", "0,K1\n  \n", kOk, 2, false},
        {"a lone CR does not break", "0,K1\r0,K2\n", kOk, 1, false},
        {"a CR before CR LF is text", "0,K1\r\r\n", kOk, 1, false},
        {"Shift-JIS", "0,K1," + sjisName + "\r\n0,K2," + sjisName + "\r\n", kOk, 2, true},
        {"blanks only", " \t\r\n\n  \n", 3335, 2, false},
        {"empty", "", 3335, 0, false},
        {"full-width blanks in Shift-JIS only", "\x81\x40\r\n\x81\x40", 3335, 2, true},
        {"full-width blanks in UTF-8 only", "\u3000\n", 3335, 1, false},
        {"neither encoding", "0,K1,\x81\x20\n", kErrPathMissing, 0, false},
        {"a character cut at the end", "0,K1,\xE5", kErrPathMissing, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = analyzeCSV(write("f" + std::to_string(++n) + ".csv", c.bytes));
        EXPECT_EQ(result.code, c.code);
        // For undecodable files just the code matters; the 0 and false in those rows are not
        // compared.
        if (c.code != kErrPathMissing) {
            EXPECT_EQ(result.lineCount, c.lines);
            EXPECT_EQ(result.shiftJis, c.shiftJis);
        }
    }
    EXPECT_EQ(analyzeCSV((folder_ / "missing.csv").string()).code, kErrPathMissing);
}

// A file larger than the reading piece: characters and CR LF pairs cut at
// the piece's edge are read whole.
TEST_F(EmployeeCsvAnalysisTest, LargeFilesReadInPieces) {
    for (const bool sjis : {false, true}) {
        SCOPED_TRACE(sjis ? "Shift-JIS" : "UTF-8");
        const std::string name = sjis ? "\x8E\x52\x93\x63" : "山田";
        std::string bytes;
        int lines = 0;
        // Stops with the first row that brings the file to 196,625 bytes or more, 17 past three
        // times 64 KiB.
        while (bytes.size() < 3 * 64 * 1024 + 17) {
            bytes += "0,K" + std::to_string(lines) + "," + name + "\r\n";
            ++lines;
        }
        const auto result = analyzeCSV(write(sjis ? "sjis.csv" : "utf8.csv", bytes));
        EXPECT_EQ(result.code, kOk);
        EXPECT_EQ(result.lineCount, lines);
        EXPECT_EQ(result.shiftJis, sjis);
    }
}

}  // namespace
}  // namespace tenmori
