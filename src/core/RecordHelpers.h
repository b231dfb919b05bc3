#pragma once

// Small helpers the history, backup and notice records share.

#include <cstdint>
#include <string>
#include <string_view>

namespace tenmori::detail {

// MD5 of the bytes as 32 lower-case hexadecimal digits; "" when the digest
// cannot be made.
std::string md5Hex(std::string_view text);

// The display text of a byte count: "%lldB" below 1024, else one decimal with
// KB, MB, GB or TB in steps of 1024. False for a negative count.
bool sizeText(int64_t size, std::string* text);

// The last component of a path: the text after the last '/', or the whole
// path when it has no '/' or ends with one.
std::string_view nameFromPath(std::string_view path);

}  // namespace tenmori::detail
