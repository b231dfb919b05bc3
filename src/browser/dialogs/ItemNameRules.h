#pragma once

#include <QString>

namespace tenmori {

// The rules for a name typed for a new folder or for a rename.

// The longest name, in UTF-16 code units.
inline constexpr int kItemNameMaxLength = 255;

// Whether the name may be submitted at all: not empty and not made of
// half-width spaces only (a full-width space counts as a character).
bool itemNameCanBeSubmitted(const QString& name);

// The checks a submitted name passes, in this order: none of the characters
// \ / : * ? " < > | (1012), no leading "." (1013), at most 255 UTF-16 code
// units (1014). 0 when it passes. A comma is allowed.
int checkItemName(const QString& name);

}  // namespace tenmori
