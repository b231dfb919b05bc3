#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text rules of the browser's labels, on UTF-8 text counted in characters
// (code points), so that no cut splits a character.
namespace tenmori::browser {

// The number of characters of a UTF-8 text.
size_t characterCount(std::string_view text);
// The first `count` characters of the text (all of it when shorter).
std::string_view firstCharacters(std::string_view text, size_t count);

// A shortened label: the first `keep` characters and "…" when the text has
// more than `keep` characters, else the text itself. *cut (when given) tells
// whether it was shortened.
std::string shortenWithEllipsis(std::string_view text, size_t keep, bool* cut = nullptr);

// "%@さんがログイン中" with the nickname cut to 15 characters and "…".
std::string nicknameText(const char* nickname);

}  // namespace tenmori::browser
