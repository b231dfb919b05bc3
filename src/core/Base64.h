#pragma once

#include <cstddef>

namespace tenmori {

// Base64 decoding with the standard alphabet. The text ends at its first
// byte outside the alphabet ("=" padding, line breaks, blanks and the
// terminator alike); anything after it is ignored.

// The buffer size that base64Decode needs for the text: ((n + 3) / 4) * 3 + 1
// for the n alphabet characters at its start (1 for a null text).
size_t base64DecodeLength(const char* text);

// Decodes the text into `out`, which holds base64DecodeLength(text) bytes,
// writes a zero byte behind the decoded bytes and returns their number.
// A final group of two characters gives one byte, of three two bytes, a
// single leftover character nothing. 0 and nothing written for a null
// buffer; 0 and a zero byte for a null text.
size_t base64Decode(char* out, const char* text);

}  // namespace tenmori
