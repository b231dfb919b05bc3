#pragma once

namespace tenmori {

// Write the source's bytes to the destination with ASCII letters lower-cased
// (upper-cased), one byte for one byte and without a terminator; the
// destination is zero-filled by the caller and longer than the source.
// Nothing happens when either is null.
void convToLowerStr(char* destination, const char* source);
void convToUpperStr(char* destination, const char* source);

}  // namespace tenmori
