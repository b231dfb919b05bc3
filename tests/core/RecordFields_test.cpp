/*
 * Checks the reading of number texts into integers and the handling of SecretText, which
 * overwrites a value when it is replaced, emptied or destroyed. For short values the tests place
 * the object in a byte array of their own and search those bytes for remains. For a long value
 * they look through the pointer to the buffer, which stays in use after emptying.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/RecordFields.h"
#include "core/SecretText.h"

namespace tenmori {
namespace {

// Leading blanks, a sign and digits are read up to the first other character, and a value out of
// range stops at the nearest limit. 5000000000 fits 64 bits but becomes INT_MAX in 32, not the
// 705032704 that its low 32 bits would give.
TEST(RecordFields, AnnouncedCountTextsReadLikeAtolWithoutOverflow) {
    struct Case {
        const char* text;
        int64_t as64;
        int as32;
    };
    const Case cases[] = {
        {nullptr, 0, 0},
        {"", 0, 0},
        {"25", 25, 25},
        {"  7 items", 7, 7},
        {"+3", 3, 3},
        {"-2", -2, -2},
        {"abc", 0, 0},
        {"12abc", 12, 12},
        {"5000000000", 5000000000LL, INT_MAX},
        {"-5000000000", -5000000000LL, INT_MIN},
        {"99999999999999999999999", INT64_MAX, INT_MAX},
        {"-99999999999999999999999", INT64_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(textToInt64(c.text), c.as64);
        EXPECT_EQ(textToInt32(c.text), c.as32);
    }
}

TEST(SecretText, FollowsTheCopyInPlaceRules) {
    SecretText secret;
    EXPECT_STREQ(secret.get(), "");
    EXPECT_EQ(secret.raw(), nullptr);
    // Null and "" leave a value that was never set absent. Once one is set, null empties it but it
    // stays present, until reset makes it absent again.
    secret.set(nullptr);
    secret.set("");
    EXPECT_FALSE(secret.present());

    secret.set("123456789012");
    EXPECT_STREQ(secret.get(), "123456789012");
    secret.set(nullptr);
    EXPECT_TRUE(secret.present());
    ASSERT_NE(secret.raw(), nullptr);
    EXPECT_STREQ(secret.raw(), "");

    secret.set("98");
    EXPECT_STREQ(secret.get(), "98");
    SecretText other;
    other.copyFrom(secret);
    EXPECT_STREQ(other.get(), "98");
    SecretText absent;
    other.copyFrom(absent);  // an absent source counts as ""
    EXPECT_STREQ(other.get(), "");

    secret.reset();
    EXPECT_FALSE(secret.present());
}

TEST(SecretText, SettingFromItselfKeepsTheText) {
    SecretText secret;
    secret.set("123456789012345678901234567890");  // beyond the inline buffer
    // The argument points into the text being replaced, so wiping or freeing that before the copy
    // would lose it. Later, + 20 leaves the last 10 of 30 digits, and + 4 the last 6 of those.
    secret.set(secret.get());
    EXPECT_STREQ(secret.get(), "123456789012345678901234567890");
    secret.set(secret.get() + 20);
    EXPECT_STREQ(secret.get(), "1234567890");
    secret.set(secret.get() + 4);
    EXPECT_STREQ(secret.get(), "567890");
}

// Where the whole value lives inside the object (short texts), the object's
// own bytes show whether the old value was overwritten.
bool holds(const unsigned char* storage, size_t size, std::string_view text) {
    std::string_view bytes(reinterpret_cast<const char*>(storage), size);
    return bytes.find(text) != std::string_view::npos;
}

TEST(SecretText, ReplacedShorterValueLeavesNoOldDigits) {
    alignas(SecretText) unsigned char storage[sizeof(SecretText)];
    auto* secret = new (storage) SecretText;
    secret->set("123456789012");
    ASSERT_TRUE(holds(storage, sizeof storage, "123456789012"));  // the probe sees it
    secret->set("98");
    // "98" covers the first two digits in any case, so the search is for the ten behind them.
    EXPECT_FALSE(holds(storage, sizeof storage, "3456789012"));
    secret->set(nullptr);
    EXPECT_FALSE(holds(storage, sizeof storage, "98"));
    secret->~SecretText();
}

TEST(SecretText, DestructionOverwritesTheValue) {
    alignas(SecretText) unsigned char storage[sizeof(SecretText)];
    auto* secret = new (storage) SecretText;
    secret->set("123456789012");
    ASSERT_TRUE(holds(storage, sizeof storage, "123456789012"));
    // The array outlives the object, so its bytes can still be searched. This also shows if an
    // optimiser dropped the final overwrite as a useless store.
    secret->~SecretText();
    EXPECT_FALSE(holds(storage, sizeof storage, "123456789012"));
}

TEST(SecretText, EmptyingKeepsTheBufferAndZeroesIt) {
    SecretText secret;
    const std::string longValue(40, '7');
    secret.set(longValue.c_str());
    const char* buffer = secret.get();
    secret.set("");
    // The loop reads through the old pointer, so the test must stop here if the buffer has moved.
    ASSERT_EQ(secret.get(), buffer);  // the buffer stays, as with Text
    for (size_t i = 0; i < longValue.size(); ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

}  // namespace
}  // namespace tenmori
