#pragma once

#include <QString>

namespace tenmori {

class TagList;

// The rules for the tags typed into the tag field: names separated by ","
// (the only separator), at most 10 of them, each at most 16 characters once
// control characters are removed and white space other than the ideographic
// space is trimmed from both ends.
inline constexpr int kMaxTagsPerItem = 10;
inline constexpr int kMaxTagLength = 16;

// 0 for an acceptable text (an empty text is: no tags). Otherwise the first
// failing rule: 3200 when nothing but "," and half-width spaces was typed;
// 1045 for more than 10 parts; then, part by part, 3200 for an empty part
// (between two commas, at either end, or spaces only) and 1044 for a part
// longer than 16. The text is never changed: the receivers split it.
int checkTagText(const QString& text);

// Appends one tag per non-empty part of the text split at ",", untrimmed and
// in order. 0, 9005 for a null list, or the list's failure.
int appendTypedTags(const QString& text, TagList* list);

// Appends copies of the tags of `first`, then of `second`, leaving out every
// tag whose name (byte for byte) is in `merged` already. 0 or the list's
// failure.
int appendTagsWithoutDuplicates(const TagList& first, const TagList& second, TagList* merged);

// The names of the list joined with "," (no space).
QString joinTagNames(const TagList& list);

}  // namespace tenmori
