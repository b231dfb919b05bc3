/*
 * Counts and cuts UTF-8 text by the bytes that begin a character, so that a cut falls in front of
 * one. The label functions build on firstCharacters: a text counts as shortened when the returned
 * head has fewer bytes.
 */
#include "ui/DisplayText.h"

namespace tenmori::browser {

namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if (!isContinuationByte(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::string_view firstCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(static_cast<unsigned char>(text[i]))) continue;
        // The cut waits for the character after the last kept one, which keeps that one's
        // continuation bytes: "あいう" with count 2 is cut at byte 6.
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string shortenWithEllipsis(std::string_view text, size_t keep, bool* cut) {
    const std::string_view head = firstCharacters(text, keep);
    const bool shortened = head.size() < text.size();
    if (cut != nullptr) *cut = shortened;
    if (!shortened) return std::string(text);
    std::string result(head);
    result += "…";
    return result;
}

std::string nicknameText(const char* nickname) {
    std::string text = shortenWithEllipsis(nickname == nullptr ? "" : nickname, 15);
    text += "さんがログイン中";
    return text;
}

}  // namespace tenmori::browser
