/*
 * Keeps owned texts in an array that turns memory failures into result codes, and parses announced
 * numbers and logs failed adds for the records.
 */
#include "core/RecordFields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tenmori {

int TextArray::add(const char* text) {
    if (text == nullptr) return kErrBadArgument;
    return guardMemory([&] {
        list_faults::throwIfInjected();
        items_.emplace_back(text);
        return kOk;
    });
}

const char* TextArray::get(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].c_str();
}

int TextArray::appendFrom(const TextArray& other) {
    return guardMemory([&] {
        // By index up to the size found at the start: safe when other is this.
        const size_t count = other.items_.size();
        items_.reserve(items_.size() + count);
        // A failure partway leaves the texts appended so far in the array.
        for (size_t i = 0; i < count; ++i) items_.push_back(other.items_[i]);
        return kOk;
    });
}

int64_t textToInt64(const char* text) {
    if (text == nullptr) return 0;
    // strtoll gives LLONG_MAX/LLONG_MIN for a value out of range.
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(value);
}

int textToInt32(const char* text) {
    int64_t value = textToInt64(text);
    // The text "3000000000" fits 64 bits but not 32, so it gives 2147483647.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int reportAddFailure(int result, const char* sourcePath, const char* functionName, int line) {
    // errno is read only here, so callers must come straight from the failed add, before another
    // call changes it.
    if (result == kErrNoMemory) logListFailure(result, sourcePath, functionName, line, true, errno);
    return result;
}

}  // namespace tenmori
