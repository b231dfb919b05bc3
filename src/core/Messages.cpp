/*
 * Looks up message texts by code in the error and information tables and fills in their
 * placeholders. The public lookups and formatters differ just in the table they use and share
 * lookup and formatInto. An unknown code yields an empty text rather than null, so the result can
 * be passed on to substituteMessage directly.
 */
#include "core/Messages.h"

#include <algorithm>
#include <cstring>

#include "core/MessageTables.h"

namespace tenmori {
namespace {

// Binary search, so it relies on the rows being sorted by code. The search stops at the first row
// not below the code: with rows 10 and 20, code 15 lands on 20, and the equality test turns that
// into "".
const char* lookup(const detail::MessageRow* rows, int count, int code) {
    const detail::MessageRow* end = rows + count;
    const detail::MessageRow* it =
        std::lower_bound(rows, end, code, [](const detail::MessageRow& row, int c) { return row.code < c; });
    return (it != end && it->code == code) ? it->text : "";
}

int formatInto(std::string* buffer, const char* text, int code, const char* argument) {
    if (buffer == nullptr || argument == nullptr) return code;
    *buffer = substituteMessage(text, {argument});
    return static_cast<int>(buffer->size());
}

}  // namespace

const char* getErrorMessage(int code) { return lookup(detail::kErrorRows, detail::kErrorRowCount, code); }

const char* getInfoMessage(int code) { return lookup(detail::kInfoRows, detail::kInfoRowCount, code); }

int formatErrorMessage(std::string* buffer, int code, const char* argument) {
    return formatInto(buffer, getErrorMessage(code), code, argument);
}

int formatInfoMessage(std::string* buffer, int code, const char* argument) {
    return formatInto(buffer, getInfoMessage(code), code, argument);
}

const char* getErrorTitle(int code) { return code == 9003 ? "システムエラー" : ""; }

// Scans the format once and doesn't rescan inserted text, so a "%s" inside an argument stays as it
// is. "%s of %s" with the single argument "3" gives "3 of ".
std::string substituteMessage(const char* format, std::initializer_list<const char*> arguments) {
    std::string out;
    if (format == nullptr) return out;
    const size_t length = std::strlen(format);
    out.reserve(length + 64);
    auto next = arguments.begin();
    for (size_t i = 0; i < length; ++i) {
        if (format[i] == '%' && i + 1 < length && format[i + 1] == 's') {
            if (next != arguments.end()) {
                // A null argument still uses up its placeholder, keeping later arguments in step.
                if (*next != nullptr) out += *next;
                ++next;
            }
            ++i;
        } else {
            // Everything else is copied as it stands, including "%d" and a lone '%' at the end.
            out += format[i];
        }
    }
    return out;
}

}  // namespace tenmori
