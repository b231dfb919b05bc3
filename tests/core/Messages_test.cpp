#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Messages.h"

namespace tenmori {
namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Messages, CodesWithoutRowGiveEmptyText) {
    for (int code : {0, 1000, 1004, 1048, 1050, 1157, 1163, 1234, 2000, 2038, 3199, 3283, 3318, 3336, 9000, 9008, -1}) {
        EXPECT_STREQ(getErrorMessage(code), "") << code;
    }
    for (int code : {0, 1003, 9003, -5}) EXPECT_STREQ(getInfoMessage(code), "") << code;
}

TEST(Messages, SharedTextsAndTags) {
    const std::string wrongPassword = getErrorMessage(1001);
    EXPECT_TRUE(endsWith(wrongPassword, "(MEPCA003)"));
    EXPECT_EQ(wrongPassword, getErrorMessage(1002));
    EXPECT_EQ(wrongPassword, getErrorMessage(1003));
    EXPECT_EQ(std::string(getErrorMessage(1132)), getErrorMessage(1133));

    const std::string system = getErrorMessage(9003);
    EXPECT_TRUE(endsWith(system, "(RUREV903)"));
    EXPECT_EQ(system, getErrorMessage(9007));
    const std::string s9001 = getErrorMessage(9001);
    EXPECT_EQ(s9001.substr(0, s9001.size() - 10), system.substr(0, system.size() - 10));
    EXPECT_TRUE(endsWith(s9001, "(RUREV901)"));

    EXPECT_STREQ(getErrorMessage(1120), "排他処理のロックに失敗しました。(RUREV223)");
    EXPECT_STREQ(getErrorMessage(9004), "メモリ不足です。(RUREV904)");
    EXPECT_STREQ(getErrorMessage(9005), "不正な引数です。(RUREV905)");
    // The login refusal for a tool already used by another service has its own row.
    EXPECT_TRUE(endsWith(getErrorMessage(3303), "(MEPCA020)"));
}

TEST(Messages, BothTablesShareNumbersWithDifferentTexts) {
    EXPECT_STREQ(getInfoMessage(1001), "ログイン");
    EXPECT_STREQ(getInfoMessage(1002), "ログアウト");
    EXPECT_STRNE(getInfoMessage(1001), getErrorMessage(1001));
    EXPECT_STREQ(getInfoMessage(1101), "ログ・設定ファイルの出力が完了しました。(MIPCH003)");
}

TEST(Messages, UnusualForms) {
    // Full-width parentheses around the tag.
    EXPECT_TRUE(endsWith(getErrorMessage(1185), "（MEPCL004）"));
    // A text that goes on after its tag, with an ideographic space.
    const std::string t1125 = getErrorMessage(1125);
    EXPECT_TRUE(endsWith(t1125, "(MIPCZ012)\n\n対象フォルダ\u3000%s"));
    // CSV row errors carry no tag and end in the row placeholder.
    for (int code = 3243; code <= 3256; ++code) {
        EXPECT_TRUE(endsWith(getErrorMessage(code), "(%s行目)")) << code;
    }
    // The IPv6 pairs: the even code is the user's text under the odd code's tag.
    const std::string even = getErrorMessage(2002);
    EXPECT_EQ(even.rfind("IPv6設定が正常に完了しませんでした。もう一度実行してください。", 0), 0u);
    const std::string odd = getErrorMessage(2001);
    EXPECT_EQ(odd.substr(odd.rfind('(')), even.substr(even.rfind('(')));
}

TEST(Messages, TableSizes) {
    int errors = 0;
    for (int code = -10; code < 10000; ++code) errors += *getErrorMessage(code) != '\0';
    int infos = 0;
    for (int code = -10; code < 10000; ++code) infos += *getInfoMessage(code) != '\0';
    // The catalogue's rows and the client's own row for an upload's twins
    // by normal form (1240).
    EXPECT_EQ(errors, 363);
    EXPECT_EQ(infos, 15);
}

TEST(Messages, FormatSubstitutesWithoutPrintf) {
    std::string out;
    EXPECT_EQ(formatErrorMessage(nullptr, 3232, "x"), 3232);
    EXPECT_EQ(formatErrorMessage(&out, 3232, nullptr), 3232);
    EXPECT_EQ(out, "");

    out = "stale";
    EXPECT_EQ(formatErrorMessage(&out, 1234, "x"), 0);
    EXPECT_EQ(out, "");

    const std::string format = getErrorMessage(1032);
    ASSERT_NE(format.find("%s"), std::string::npos);
    const char* name = "フォルダ%d%s%n";  // printf conversions in the argument stay literal
    int written = formatErrorMessage(&out, 1032, name);
    std::string expected = format;
    expected.replace(expected.find("%s"), 2, name);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(written, static_cast<int>(expected.size()));

    EXPECT_EQ(formatInfoMessage(nullptr, 1602, "a"), 1602);
    EXPECT_STREQ(getErrorTitle(9003), "システムエラー");
    EXPECT_STREQ(getErrorTitle(9004), "");
}

TEST(Messages, SubstituteSeveralPlaceholders) {
    EXPECT_EQ(substituteMessage("%s と %s", {"a", "b"}), "a と b");
    EXPECT_EQ(substituteMessage("%s と %s", {"a"}), "a と ");
    EXPECT_EQ(substituteMessage("100%", {"a"}), "100%");
}

}  // namespace
}  // namespace tenmori
