#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Helpers for the record tests: a table of a record's text accessors, filled
// with a distinct value per field, so that a copy that misses a field or two
// accessors that share one show up.

namespace tenmori::test {

template <class Record>
struct TextAccessor {
    const char* name;
    void (Record::*set)(const char*);
    const char* (Record::*get)() const;
};

#define TEXT_ACCESSOR(Record, Name) \
    ::tenmori::test::TextAccessor<Record> { #Name, &Record::set##Name, &Record::get##Name }

// The value that fillTexts gives the field at `index`, with `tag` in front.
inline std::string fieldValue(const std::string& tag, size_t index) { return tag + "-" + std::to_string(index); }

template <class Record>
void fillTexts(Record& record, const std::vector<TextAccessor<Record>>& fields, const std::string& tag) {
    for (size_t i = 0; i < fields.size(); ++i) {
        (record.*fields[i].set)(fieldValue(tag, i).c_str());
    }
}

// Every field holds its value from fillTexts(tag), except the `kept` ones,
// which hold what fillTexts(keptTag) gave them ("" when keptTag is empty).
template <class Record>
void expectTexts(const Record& record, const std::vector<TextAccessor<Record>>& fields, const std::string& tag,
                 const std::vector<std::string>& kept = {}, const std::string& keptTag = "") {
    for (size_t i = 0; i < fields.size(); ++i) {
        bool isKept = false;
        for (const auto& name : kept) isKept = isKept || name == fields[i].name;
        const char* value = (record.*fields[i].get)();
        ASSERT_NE(value, nullptr) << fields[i].name;
        std::string expected = fieldValue(tag, i);
        if (isKept) expected = keptTag.empty() ? "" : fieldValue(keptTag, i);
        EXPECT_EQ(std::string(value), expected) << fields[i].name;
    }
}

}  // namespace tenmori::test
