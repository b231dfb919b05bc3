/*
 * Pins down how two kinds of text field treat null, "" and real text. Text reads as "" while unset
 * and, once set, stays present even when given null; NullableText goes back to a null pointer. The
 * first two tests replay a table of steps on a single field, so each row starts from the state the
 * row before it left. The others cover copies between fields, input taken from the field itself,
 * and clearing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/RecordText.h"

namespace tenmori {
namespace {

// One step on a field and what the getter gives afterwards (null: nullptr).
struct Step {
    const char* value;
    const char* expected;
    bool present;
};

TEST(RecordText, CopyInPlaceFieldNeverGivesNull) {
    const Step steps[] = {
        {nullptr, "", false},  // unset stays unset
        {"", "", false},      {"abc", "abc", true},     {"x", "x", true}, {"sixsix", "sixsix", true},
        {nullptr, "", true},  // a set field becomes empty but stays
        {"", "", true},       {"again", "again", true},
    };
    Text field;
    // Row order matters: the leading null and "" leave the field absent because nothing was set
    // yet, while the same two values after "sixsix" find it set and only empty it.
    for (const Step& s : steps) {
        field.set(s.value);
        ASSERT_NE(field.get(), nullptr);
        EXPECT_STREQ(field.get(), s.expected) << (s.value ? s.value : "(null)");
        EXPECT_EQ(field.present(), s.present);
    }
}

TEST(RecordText, ReplacingFieldGivesNullWhenUnset) {
    // Here "" is a value like any other and leaves the field present; only null unsets it.
    const Step steps[] = {{"abc", "abc", true}, {"", "", true}, {nullptr, nullptr, false}, {"x", "x", true}};
    NullableText field;
    EXPECT_EQ(field.get(), nullptr);
    for (const Step& s : steps) {
        field.set(s.value);
        if (s.expected == nullptr) {
            EXPECT_EQ(field.get(), nullptr);
        } else {
            ASSERT_NE(field.get(), nullptr);
            EXPECT_STREQ(field.get(), s.expected);
        }
    }
}

TEST(RecordText, CopyFollowsTheTargetStyle) {
    // Copy-in-place: an unset source empties a set target, an unset target
    // stays unset.
    Text unset, set, target;
    set.set("v");
    target.set("old");
    target.copyFrom(unset);
    EXPECT_STREQ(target.get(), "");
    EXPECT_TRUE(target.present());
    Text fresh;
    fresh.copyFrom(unset);
    EXPECT_FALSE(fresh.present());
    fresh.copyFrom(set);
    EXPECT_STREQ(fresh.get(), "v");

    // Replacing: null stays null, "" stays "".
    NullableText nullSource, emptySource, replacing;
    emptySource.set("");
    replacing.set("old");
    replacing.copyFrom(nullSource);
    EXPECT_EQ(replacing.get(), nullptr);
    replacing.copyFrom(emptySource);
    ASSERT_NE(replacing.get(), nullptr);
    EXPECT_STREQ(replacing.get(), "");
}

TEST(RecordText, SettingFromItsOwnTextIsSafe) {
    Text field;
    field.set("abcdef");
    const char* own = field.raw();
    ASSERT_NE(own, nullptr);
    // The argument points into the field's current text, so set() must not overwrite or release
    // that text before reading it. Offset 2 of "abcdef" gives "cdef".
    field.set(own + 2);
    EXPECT_STREQ(field.get(), "cdef");
    NullableText other;
    other.set("hello");
    // Dropping the old text before reading the source would lose "hello" here.
    other.copyFrom(other);
    EXPECT_STREQ(other.get(), "hello");
}

TEST(RecordText, WipeAndScrub) {
    Text field;
    field.set("secret");
    field.scrub();
    // scrub() empties the text but keeps the field present, whereas wipe() below makes it unset
    // again.
    EXPECT_TRUE(field.present());
    EXPECT_STREQ(field.get(), "");
    field.set("secret");
    field.wipe();
    EXPECT_FALSE(field.present());
    NullableText nullable;
    nullable.set("secret");
    nullable.wipe();
    EXPECT_EQ(nullable.get(), nullptr);
}

}  // namespace
}  // namespace tenmori
