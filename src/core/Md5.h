#pragma once

#include <string>

namespace tenmori {

// MD5 digests as 32 lower-case hexadecimal digits. They serve as ids and
// keys, never for security.

// The digest of the text's bytes (without the terminator); "" for a null
// text or when memory runs out.
std::string mallocMd5String(const char* text);

// The digest of a whole file, read piece by piece; "" when the file cannot be
// opened or a read fails.
std::string mallocMd5File(const char* path);

}  // namespace tenmori
