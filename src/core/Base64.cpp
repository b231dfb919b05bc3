/*
 * Decodes Base64 text through a lookup table built at compile time. Both public functions first
 * measure the run of alphabet characters at the start of the text, so the promised buffer size and
 * the bytes written rest on the same count.
 */
#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace tenmori {

namespace {

constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> table{};
    for (auto& value : table) value = kNotInAlphabet;
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<int8_t>(i);
        table['a' + i] = static_cast<int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    return table;
}
constexpr std::array<int8_t, 256> kValues = makeTable();

// The cast keeps bytes above 127 from becoming negative indexes.
int8_t valueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

// The terminating zero byte is outside the alphabet too, which stops the loop at the end of the
// text.
size_t alphabetRun(const char* text) {
    size_t n = 0;
    if (text == nullptr) return 0;
    while (valueOf(text[n]) != kNotInAlphabet) ++n;
    return n;
}

}  // namespace

// Rounds up to whole groups: 6 characters give (9 / 4) * 3 + 1 = 7 bytes, of which decoding fills
// 5.
size_t base64DecodeLength(const char* text) { return ((alphabetRun(text) + 3) / 4) * 3 + 1; }

size_t base64Decode(char* out, const char* text) {
    if (out == nullptr) return 0;
    const size_t n = alphabetRun(text);
    size_t written = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Four 6-bit values make 24 bits: TWFu gives 19, 22, 5 and 46, and so the three bytes of
        // Man.
        const uint32_t group =
            (static_cast<uint32_t>(valueOf(text[i])) << 18) | (static_cast<uint32_t>(valueOf(text[i + 1])) << 12) |
            (static_cast<uint32_t>(valueOf(text[i + 2])) << 6) | static_cast<uint32_t>(valueOf(text[i + 3]));
        out[written++] = static_cast<char>(group >> 16);
        out[written++] = static_cast<char>((group >> 8) & 0xff);
        out[written++] = static_cast<char>(group & 0xff);
    }
    const size_t rest = n - i;
    if (rest >= 2) {
        uint32_t group =
            (static_cast<uint32_t>(valueOf(text[i])) << 18) | (static_cast<uint32_t>(valueOf(text[i + 1])) << 12);
        if (rest == 3) group |= static_cast<uint32_t>(valueOf(text[i + 2])) << 6;
        out[written++] = static_cast<char>(group >> 16);
        if (rest == 3) out[written++] = static_cast<char>((group >> 8) & 0xff);
    }
    out[written] = '\0';
    return written;
}

}  // namespace tenmori
