/*
 * Maps the values of a request and its targets to display texts, button states and list positions.
 * The functions keep no state, and each result depends on the arguments alone. Codes are compared
 * literally, so a value outside the expected ones falls through to the last return or the negated
 * test.
 */
#include "mynumber/requests/RequestRules.h"

#include <string_view>

namespace tenmori::request_rules {

namespace {

constexpr size_t kPurposeWhole = 40;
// With the "…" a cut purpose is again 40 characters long.
constexpr size_t kPurposeCut = 39;

// The search goes on behind each match in the source, so replaced text is not searched again.
// `from` must not be empty: it would match at the same place without end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        out.append(text, start, found - start);
        out.append(to);
        start = found + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// The byte length of the first `count` UTF-8 characters of `text` (all of it
// when it has fewer); a continuation byte never starts a character.
size_t prefixBytes(const std::string& text, size_t count, size_t* characters) {
    size_t chars = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so a three-byte kanji counts once.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Stops at the first byte of the next character, which keeps all bytes of the last counted
        // one before the cut.
        if (chars == count) break;
        ++chars;
    }
    if (characters != nullptr) {
        // Counts the rest too.
        size_t all = chars;
        // Starts at i itself, whose character has not been counted yet.
        for (size_t j = i; j < text.size(); ++j) {
            if ((static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) ++all;
        }
        *characters = all;
    }
    return i;
}

}  // namespace

// Page 3 starts at 200; page 0 or less counts as the first.
int64_t offsetOfPage(int64_t page) { return page <= 1 ? 0 : (page - 1) * kPageSize; }

std::string purposeSummary(const std::string& purpose) {
    // CR LF has to go first; replacing LF first would leave the CR in the text.
    const std::string flat = replaceAll(replaceAll(purpose, "\r\n", " "), "\n", " ");
    size_t characters = 0;
    const size_t cut = prefixBytes(flat, kPurposeCut, &characters);
    if (characters <= kPurposeWhole) return flat;
    return flat.substr(0, cut) + "…";
}

// Without an LF find() gives npos and the whole text is returned.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string statusText(const std::string& status) {
    if (status.empty()) return "-";
    if (status == "0") return "収集依頼済み";
    if (status == "1") return "未確認";
    if (status == "2") return "差し戻し";
    if (status == "3") return "承認済み";
    if (status == "4") return "拒否";
    return status;
}

RequestRowButtons requestRowButtons(char cancel, char cancelPropriety) {
    RequestRowButtons buttons;
    buttons.edit = cancel == '0';
    buttons.cancel = cancelPropriety == '1';
    return buttons;
}

bool openEnabled(int cancel) { return cancel != 1; }

bool resetEnabled(int cancel, const std::string& status) {
    // The refusing statuses are listed, so an unknown one leaves the button enabled.
    return cancel != 1 && status != "1" && status != "3" && status != "4";
}

bool editVisible(int cancel) { return cancel != 1; }

bool cancelVisible(int cancel, int cancelPropriety) { return cancel == 0 && cancelPropriety == 1; }

// Entry 1 sends "0", entry 3 sends "2".
std::string detailFilterOf(int index) { return index <= 0 ? std::string() : std::to_string(index - 1); }

// Row 5 of page 3 is 205. The page must be 1 or more, as it is not clamped here.
int64_t targetNumber(int64_t page, int row) { return (page - 1) * kPageSize + row; }

}  // namespace tenmori::request_rules
