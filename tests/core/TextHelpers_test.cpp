/*
 * Pins down the text helpers by tables of inputs and exact outputs: number parsing, path
 * splitting, size and date texts, replacement, scrambling, Unicode forms and the last due time of
 * a backup. The helpers mostly return 0 or an error code and write through an output pointer, so
 * tests often preload the output with a marker to see whether a call wrote to it. Widths given to
 * the text functions are bytes and include the terminator. Tests that count log lines reset the
 * log first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "core/LogLines.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

TEST(TextHelpers, HexTexts) {
    EXPECT_EQ(convHexstrToInt("0000001f"), 31u);
    EXPECT_EQ(convHexstrToInt("0000001F"), 1u);  // upper case stops the parse
    EXPECT_EQ(convHexstrToInt("ffffffff"), 0xffffffffu);
    EXPECT_EQ(convHexstrToInt("1ffffffff"), 0xffffffffu);  // wraps
    // Empty and null texts both give zero, so the result alone can't tell them from a real zero.
    EXPECT_EQ(convHexstrToInt(""), 0u);
    EXPECT_EQ(convHexstrToInt(nullptr), 0u);
    EXPECT_EQ(convHexstrToLong("7fffffffffffffff"), INT64_MAX);
    // The parse stops at the x and keeps what came before it: 00000100 is 0x100, or 256.
    EXPECT_EQ(convHexstrToLong("00000100x1"), 256);
    EXPECT_EQ(convHexstrToLong("10000000000000001"), 1);  // 17 digits wrap
}

TEST(TextHelpers, NamesAndExtensions) {
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
        const char* extension;
        const char* kind;
    };
    // The path splits at its last slash, so "/c" has an empty parent, while a path without a
    // slash, or with just a trailing one, comes back whole as the name. The extension is what
    // follows the last dot, even in ".profile". The kind is looked up by the extension as written,
    // so "jpeg" is an image but "JPG" falls to the catch-all kind.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt", "txt", "テキスト"},
        {"/c", "", "c", "", "その他"},
        {"abc", "", "abc", "", "その他"},
        {"dir/", "", "dir/", "", "その他"},
        {"/x/archive.tar.gz", "/x", "archive.tar.gz", "gz", "その他"},
        {"/x/README", "/x", "README", "", "その他"},
        {"/x/.profile", "/x", ".profile", "profile", "その他"},
        {"/写真/旅行.JPG", "/写真", "旅行.JPG", "JPG", "その他"},
        {"/写真/旅行.jpeg", "/写真", "旅行.jpeg", "jpeg", "画像"},
        {"/v.3g2", "", "v.3g2", "3g2", "動画"},
        {"/s.midi", "", "s.midi", "midi", "音声"},
        {"/d.pptx", "", "d.pptx", "pptx", "PowerPoint"},
        {"/d.xls", "", "d.xls", "xls", "Excel"},
        {"/d.docx", "", "d.docx", "docx", "Word"},
        {"/d.pdf", "", "d.pdf", "pdf", "Pdf"},
    };
    for (const Case& c : cases) {
        // The junk must be gone afterwards, which shows that an empty result is written too and
        // not skipped.
        std::string parent = "junk", name = "junk", extension = "junk", kind = "junk";
        ASSERT_EQ(getNameFromPath(&parent, &name, c.path, "/"), 0);
        EXPECT_EQ(parent, c.parent) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        ASSERT_EQ(getExtensionFromPath(&extension, 256, c.path), 0);
        EXPECT_EQ(extension, c.extension) << c.path;
        ASSERT_EQ(getFileTypeText(&kind, 13, c.path), 0);
        EXPECT_EQ(kind, c.kind) << c.path;
    }
    std::string name;
    // The parent output is optional; the name output, the path and the separator are not, as the
    // three refusals below show.
    EXPECT_EQ(getNameFromPath(nullptr, &name, "/a/b", "/"), 0);
    EXPECT_EQ(name, "b");
    test::resetLog();
    EXPECT_EQ(getNameFromPath(nullptr, nullptr, "/a", "/"), 9005);
    EXPECT_EQ(getNameFromPath(nullptr, &name, nullptr, "/"), 9005);
    EXPECT_EQ(getNameFromPath(nullptr, &name, "/a", nullptr), 9005);
    // One log line for each of the three refused calls since the reset.
    EXPECT_EQ(test::logBodies().size(), 3u);

    // Widths cut whole characters only.
    std::string cut;
    // Width 4 leaves 3 bytes for text beside the terminator, so "abcdef" is cut to "abc".
    ASSERT_EQ(getExtensionFromPath(&cut, 4, "/f.abcdef"), 0);
    EXPECT_EQ(cut, "abc");
    // Width 5 leaves 4 bytes. The first character takes 3, and the second is dropped whole because
    // just 1 byte remains.
    ASSERT_EQ(getExtensionFromPath(&cut, 5, "/f.日本"), 0);
    EXPECT_EQ(cut, "日");
    ASSERT_EQ(getFileTypeTextFromExtension(&cut, 12, "txt"), 0);
    EXPECT_EQ(cut, "テキス");  // テキスト needs 13 bytes with its terminator
    ASSERT_EQ(getFileTypeTextFromExtension(&cut, 13, "txt"), 0);
    EXPECT_EQ(cut, "テキスト");
    EXPECT_EQ(getFileTypeTextFromExtension(&cut, 13, "JPG"), 0);
    EXPECT_EQ(cut, "その他");
}

TEST(TextHelpers, CaseConversionIsByteForByte) {
    char lower[16] = {};
    char upper[16] = {};
    // The caller supplies the buffer: the text is 8 bytes in UTF-8 plus a terminator, so 16 is
    // enough. Both bytes of é must pass through unchanged in either direction.
    convToLowerStr(lower, "AbC-é9Z");
    convToUpperStr(upper, "AbC-é9z");
    EXPECT_STREQ(lower, "abc-é9z");
    EXPECT_STREQ(upper, "ABC-é9Z");
}

TEST(TextHelpers, SizeTextThresholds) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // The unit is chosen from the byte count before rounding. 1048575 is still below 1 MB, and
    // 1048575 / 1024 = 1023.999, which rounds to "1024.0KB" and not to "1.0MB". INT64_MAX is just
    // under 2^63, and 2^63 / 2^40 = 8388608 in the largest unit.
    const Case cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1.0KB"},
        {1536, "1.5KB"},
        {1048575, "1024.0KB"},
        {1048576, "1.0MB"},
        {1073741823, "1024.0MB"},
        {1073741824, "1.0GB"},
        {1099511627775, "1024.0GB"},
        {1099511627776, "1.0TB"},
        {INT64_MAX, "8388608.0TB"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_EQ(getSizeText(&text, c.bytes), 0);
        EXPECT_EQ(text, c.text) << c.bytes;
    }
    std::string text = "keep";
    // A negative size is refused before the output is touched, so "keep" survives.
    EXPECT_EQ(getSizeText(&text, -1), 9005);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(getSizeText(nullptr, 1), 9005);
}

TEST(TextHelpers, DatetimeTexts) {
    std::string out;
    ASSERT_EQ(convDatetimeToDatetimestr(&out, "20240229235958"), 0);
    EXPECT_EQ(out, "2024/02/29 23:59:58");
    ASSERT_EQ(convDatetimeToDatestr(&out, "20240229235958"), 0);
    EXPECT_EQ(out, "2024/02/29");
    // Shorter texts are never read past their end.
    ASSERT_EQ(convDatetimeToDatetimestr(&out, ""), 0);
    EXPECT_EQ(out, "");
    // Seven digits fill the year, the month and one digit of the day. The text ends there, with no
    // separator for the parts that are absent.
    ASSERT_EQ(convDatetimeToDatetimestr(&out, "2024022"), 0);
    EXPECT_EQ(out, "2024/02/2");
    EXPECT_EQ(convDatetimeToDatetimestr(nullptr, "20240229235958"), 9005);
    EXPECT_EQ(convDatetimeToDatestr(&out, nullptr), 9005);

    // The seventh value lands in reserved, so checking it shows that the copy reaches the last
    // field.
    DatetimeRecord from{2024, 1, 2, 3, 4, 5, 6};
    DatetimeRecord to;
    copyDatetime(&to, &from);
    EXPECT_EQ(to.reserved, 6);
    EXPECT_EQ(to.day, 2);
    // A null target has to be tolerated; the test needs only that this call returns.
    copyDatetime(nullptr, &from);
}

TEST(TextHelpers, ReplaceNeverSearchesReplacedText) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // In the first row the leading "&amp;" becomes "&", which together with the following "amp;"
    // spells the search text again and must stay. In the second the replacement contains the
    // search text, so searching it again would not end. An empty search text changes nothing.
    const Case cases[] = {
        {"&amp;amp;", "&amp;", "&", "&amp;"}, {"aba", "a", "aa", "aabaa"}, {"a\r\nb\rc", "\r\n", "\n", "a\nb\rc"},
        {"x:y:z", ":", "/", "x/y/z"},         {"none", "q", "r", "none"},  {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        replaceString(&text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // Linear on long texts.
    std::string big(200000, 'a');
    replaceString(&big, "a", "bb");
    EXPECT_EQ(big.size(), 400000u);
}

TEST(TextHelpers, ScrambleRoundTrip) {
    const std::string original = "Passw0rd-XYZ_xyz 789 パス";
    std::string text = original;
    scrambleString(&text);
    // The size is compared as well because the text is changed in place, byte for byte.
    EXPECT_NE(text, original);
    EXPECT_EQ(text.size(), original.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = original[i];
        // Bytes of the multi-byte characters lie outside these three ranges whether char is signed
        // or not, so they count as not rotating and must stay as they are.
        const bool rotates = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!rotates) {
            EXPECT_EQ(text[i], c) << i;
        } else if (c >= 'a' && c <= 'z') {
            // A letter or digit may change only within its own class; the test does not fix by how
            // much.
            EXPECT_TRUE(text[i] >= 'a' && text[i] <= 'z');
        } else if (c >= 'A' && c <= 'Z') {
            EXPECT_TRUE(text[i] >= 'A' && text[i] <= 'Z');
        } else {
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9');
        }
    }
    unscrambleString(&text);
    EXPECT_EQ(text, original);
}

TEST(TextHelpers, NormalisationForms) {
    struct Case {
        const char* decomposed;
        const char* composed;
    };
    // Each row is run both ways: composing the left text gives the right one and decomposing the
    // right gives the left. ASCII is the same in both forms.
    const Case cases[] = {
        {"\xe3\x81\x8b\xe3\x82\x99", "が"},  // か + voiced sound mark
        {"\xe3\x83\x8f\xe3\x82\x9a\xe3\x82\xbd\xe3\x82\x99", "パゾ"},
        {"Cafe\xcc\x81", "Café"},  // e + combining acute
        {"A\xcc\x8a", "Å"},
        {"plain ascii", "plain ascii"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(convToNfc(&out, 4096, c.decomposed), 0);
        EXPECT_EQ(out, c.composed);
        ASSERT_EQ(convToNfd(&out, 4096, c.composed), 0);
        EXPECT_EQ(out, c.decomposed);
    }
    std::string out;
    ASSERT_EQ(convToNfc(&out, 5, "がぎ"), 0);  // 4 bytes fit: one whole character
    EXPECT_EQ(out, "が");
    // A width of zero or less has no room even for the terminator, so it is an error and not an
    // empty result.
    EXPECT_EQ(convToNfc(&out, 0, "a"), 9005);
    EXPECT_EQ(convToNfc(&out, -1, "a"), 9005);
    EXPECT_EQ(convToNfc(nullptr, 10, "a"), 9005);
    EXPECT_EQ(convToNfd(&out, 10, nullptr), 9005);
}

// Names that cannot go to the service as UTF-8: stray continuation bytes,
// cut sequences, overlong forms, surrogates and code points above U+10FFFF.
TEST(TextHelpers, Utf8Validity) {
    // The rows with U+10FFFF and the value after it, F4 8F BF BF and F4 90 80 80, mark both sides
    // of the upper limit.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},
        {"report.txt", true},
        {"書類/が.txt", true},
        {"\xF0\x9F\x93\x81", true},  // U+1F4C1
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"bad\xff.txt", false},
        {"\x80", false},
        {"\xE3\x81", false},          // cut short
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong "/"
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"caf\xE9", false},           // Latin-1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    }
}

TEST(TextHelpers, MallocConversions) {
    int rc = -1;
    const char decomposed[] = "\xe3\x81\x8b\xe3\x82\x99";
    auto composed = mallocUnicodeToUtf8(&rc, decomposed, 6);
    ASSERT_TRUE(composed);
    EXPECT_EQ(rc, 0);
    // The composed character takes 3 bytes of a 6-byte input. Comparing 7 bytes checks that the
    // other 3 and the terminator are zero, so no decomposed bytes are left behind.
    EXPECT_EQ(std::memcmp(composed.get(), "が\0\0\0\0", 7), 0);

    // A form longer than its input is kept whole (U+0958 decomposes in NFC).
    const char expanding[] = "\xe0\xa5\x98";
    // Three bytes in become six out, so a buffer sized from the input length alone would cut the
    // result.
    auto longer = mallocUnicodeToUtf8(&rc, expanding, 3);
    ASSERT_TRUE(longer);
    EXPECT_STREQ(longer.get(), "\xe0\xa4\x95\xe0\xa4\xbc");

    // Only the first `length` bytes count.
    auto part = mallocUnicodeToUtf8(&rc, "abcdef", 3);
    EXPECT_STREQ(part.get(), "abc");

    // The marker 77 shows that a null input returns no buffer and leaves the code unwritten, so a
    // caller must test the pointer and not rely on the code.
    rc = 77;
    EXPECT_FALSE(mallocUnicodeToUtf8(&rc, nullptr, 3));
    EXPECT_EQ(rc, 77);
    EXPECT_FALSE(mallocUnicodeToUtf8(nullptr, "a", 1));

    // The length rules, not the first zero byte: 4 + 1 + 4 = 9 bytes are copied, and the tenth
    // compared byte is the added terminator.
    auto copy = mallocUtf8ToUnicode(&rc, "body\0tail", 9);
    ASSERT_TRUE(copy);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::memcmp(copy.get(), "body\0tail\0", 10), 0);
    rc = 77;
    EXPECT_FALSE(mallocUtf8ToUnicode(&rc, nullptr, 1));
    EXPECT_EQ(rc, 77);
}

// Local time of the given fields (mktime normalises them).
time_t localTime(int year, int month, int day, int hour, int minute) {
    struct tm t {};
    // The struct counts years from 1900 and months from 0, so June 2024 is stored as 124 and 5.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving applies; zero would claim
    // standard time and could shift the hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

BackupTiming timing(char kind, const char* days, int hour, int minute) {
    BackupTiming t;
    t.timingFlg = kind;
    // Seven characters are read without a length check, so the text must hold one per weekday,
    // Monday first.
    for (int i = 0; i < 7; ++i) t.weekdays[i] = days[i] == '1';
    t.hour = hour;
    t.minute = minute;
    return t;
}

TEST(TextHelpers, LastAutobackupDueTime) {
    // 2024-06-03 is a Monday. Weekday flags run Monday..Sunday.
    struct Case {
        const char* what;
        time_t now;
        BackupTiming timing;
        DatetimeRecord expected;
    };
    // The answer is the latest allowed slot at or before now. On Monday at 10:00 with Monday and
    // Friday set, 09:15 has passed and gives today, but 11:30 has not and goes back to Friday, 31
    // May. If today is the sole weekday set and its slot is still ahead, the search goes a full
    // seven days back, from 3 June to 27 May. Daily timing ignores the weekday flags.
    const Case cases[] = {
        {"weekly Mon+Fri, slot later today: last Friday",
         localTime(2024, 6, 3, 10, 0),
         timing('2', "1000100", 11, 30),
         {2024, 5, 31, 11, 30, 0, 0}},
        {"weekly Mon+Fri, slot passed today",
         localTime(2024, 6, 3, 10, 0),
         timing('2', "1000100", 9, 15),
         {2024, 6, 3, 9, 15, 0, 0}},
        {"daily, slot at this very minute",
         localTime(2024, 6, 3, 10, 0),
         timing('1', "0000000", 10, 0),
         {2024, 6, 3, 10, 0, 0, 0}},
        {"daily, slot later: yesterday across a month end",
         localTime(2024, 3, 1, 0, 30),
         timing('1', "0000000", 23, 0),
         {2024, 2, 29, 23, 0, 0, 0}},
        {"daily across a year end",
         localTime(2025, 1, 1, 5, 0),
         timing('1', "0000000", 5, 1),
         {2024, 12, 31, 5, 1, 0, 0}},
        {"weekly, only today set but not yet: a week back",
         localTime(2024, 6, 3, 10, 0),
         timing('2', "1000000", 10, 1),
         {2024, 5, 27, 10, 1, 0, 0}},
        {"weekly Sunday from Monday",
         localTime(2024, 6, 3, 10, 0),
         timing('2', "0000001", 8, 0),
         {2024, 6, 2, 8, 0, 0, 0}},
        {"weekly Tuesday from Monday: six days back",
         localTime(2024, 6, 3, 10, 0),
         timing('2', "0100000", 8, 0),
         {2024, 5, 28, 8, 0, 0, 0}},
        {"weekly Saturday from Wednesday across a month",
         localTime(2024, 5, 1, 12, 0),
         timing('2', "0000010", 23, 59),
         {2024, 4, 27, 23, 59, 0, 0}},
        {"weekly kind other than 1 or 2 acts weekly",
         localTime(2024, 6, 3, 10, 0),
         timing(0, "0010000", 7, 0),
         {2024, 5, 29, 7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DatetimeRecord got;
        got.reserved = 42;
        ASSERT_EQ(getLastTimeAutobackupDatetime(&got, c.timing, c.now), 0) << c.what;
        EXPECT_EQ(got.year, c.expected.year) << c.what;
        EXPECT_EQ(got.month, c.expected.month) << c.what;
        EXPECT_EQ(got.day, c.expected.day) << c.what;
        EXPECT_EQ(got.hour, c.expected.hour) << c.what;
        EXPECT_EQ(got.minute, c.expected.minute) << c.what;
        EXPECT_EQ(got.second, 0) << c.what;
        EXPECT_EQ(got.reserved, 42) << c.what;  // the seventh field is left alone
    }

    test::resetLog();
    DatetimeRecord untouched{1, 2, 3, 4, 5, 6, 7};
    // Weekly timing with no weekday set has no due time: the call fails with 9003, logs once and
    // leaves the record alone.
    EXPECT_EQ(getLastTimeAutobackupDatetime(&untouched, timing('2', "0000000", 1, 0), localTime(2024, 6, 3, 10, 0)),
              9003);
    EXPECT_EQ(untouched.year, 1);
    EXPECT_EQ(test::logBodies().size(), 1u);
}

// The settings record's getters, as the schedule reads them.
struct FakeBackupSettings {
    char getBackupTimingFlg() const { return '1'; }
    char getBackupTimingWeekMonday() const { return 0; }
    char getBackupTimingWeekTuesday() const { return 0; }
    char getBackupTimingWeekWednesday() const { return 0; }
    char getBackupTimingWeekThursday() const { return 0; }
    char getBackupTimingWeekFriday() const { return 0; }
    char getBackupTimingWeekSaturday() const { return 0; }
    char getBackupTimingWeekSunday() const { return 0; }
    // Any slot but 1 yields 99, which is no valid hour or minute, so reading the wrong slot would
    // show in the result.
    int getBackupTimingHour(int slot) const { return slot == 1 ? 0 : 99; }
    int getBackupTimingMin(int slot) const { return slot == 1 ? 0 : 99; }
};

TEST(TextHelpers, LastAutobackupDueTimeFromSettings) {
    FakeBackupSettings settings;
    DatetimeRecord got;
    // This overload takes the settings and a slot number but no time, so it works from the current
    // clock.
    ASSERT_EQ(getLastTimeAutobackupDatetime(&got, &settings, 1), 0);
    // Daily at 00:00: today's midnight, which has always passed.
    const time_t now = std::time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    EXPECT_EQ(got.day, today.tm_mday);
    EXPECT_EQ(got.hour, 0);
    EXPECT_EQ(got.minute, 0);
    // The settings type must be spelled out, since it can't be deduced from nullptr.
    EXPECT_EQ(getLastTimeAutobackupDatetime<FakeBackupSettings>(&got, nullptr, 1), 9005);
}

}  // namespace
}  // namespace tenmori
