/*
 * Checks the percent-encoding of form values, the composing of free text before it is encoded, and
 * the joining of pairs and raw pieces into a body. The functions are called directly on small
 * inputs, without a service.
 */
#include "protocol/FormEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tenmori {
namespace {

TEST(FormEncoding, Values) {
    struct Row {
        std::string input;
        const char* encoded;
    };
    // The explicit length 3 keeps the embedded NUL: "a\0b" becomes a%00b, while a plain literal
    // would end after "a".
    const Row rows[] = {
        {"a b", "a%20b"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"~._-AZaz09", "~._-AZaz09"},
        {"/%?#[]", "%2F%25%3F%23%5B%5D"},
        {std::string("\x01\x7f\xff", 3), "%01%7F%FF"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(encodeValue(row.input), row.encoded) << row.input;
        EXPECT_EQ(mallocUrlEncode(row.input.data(), static_cast<int64_t>(row.input.size())), row.encoded);
    }
    EXPECT_EQ(mallocUrlEncode("abc", 0), "");
    EXPECT_EQ(mallocUrlEncode("abc", -4), "");
    EXPECT_EQ(mallocUrlEncode("a b", 1), "a");
    // urlEncode replaces what the string held, unlike getSendEncodedData, which appends behind
    // "k=" in the next test.
    std::string out = "old";
    urlEncode(&out, "x y", 3);
    EXPECT_EQ(out, "x%20y");
}

TEST(FormEncoding, FreeTextIsNormalisedFirst) {
    struct Row {
        const char* input;
        const char* encoded;
    };
    const Row rows[] = {
        {"\xE3\x81\x8B\xE3\x82\x99", "%E3%81%8C"},  // ka + combining voiced mark = ga
        {"e\xCC\x81", "%C3%A9"},                    // e + combining acute
        {"\xE3\x81\x8C", "%E3%81%8C"},
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        std::string out = "k=";
        ASSERT_EQ(getSendEncodedData(&out, row.input), 0);
        EXPECT_EQ(out, std::string("k=") + row.encoded);
    }
    std::string untouched = "x";
    EXPECT_EQ(getSendEncodedData(&untouched, nullptr), 0);
    EXPECT_EQ(untouched, "x");
    EXPECT_EQ(getSendEncodedData(nullptr, "a"), 0);
}

TEST(FormEncoding, PairsAndAppends) {
    FormText form;
    EXPECT_TRUE(form.empty());
    // Names go out as given, so tag[] keeps its brackets; values are encoded. A repeated name
    // keeps both entries, and an empty value still writes "tag[]=".
    form.add("id", "1").add("tag[]", "a b").add("tag[]", "");
    ASSERT_EQ(form.addText("name", "x&y"), 0);
    EXPECT_EQ(form.text(), "id=1&tag[]=a%20b&tag[]=&name=x%26y");

    std::string body;
    appendSendText(&body, "a=");
    appendSendText(&body, nullptr);
    appendSendData(&body, "b\0c", 3);
    appendSendData(&body, nullptr, 5);
    appendSendChar(&body, '&');
    // Six bytes: 2 from "a=", 3 from "b\0c", 1 from '&'. The null pointers add nothing, even with
    // length 5.
    EXPECT_EQ(body, std::string("a=b\0c&", 6));
}

}  // namespace
}  // namespace tenmori
