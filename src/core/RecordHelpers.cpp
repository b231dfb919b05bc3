#include "core/RecordHelpers.h"

#include <openssl/evp.h>

#include <cinttypes>
#include <cstdio>

namespace tenmori::detail {

std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

bool sizeText(int64_t size, std::string* text) {
    if (size < 0 || text == nullptr) return false;
    char buffer[64];
    const double value = static_cast<double>(size);
    if (size < 1024) {
        std::snprintf(buffer, sizeof buffer, "%lldB", static_cast<long long>(size));
    } else if (size <= 1048575LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fKB", value / 1024);
    } else if (size <= 1073741823LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fMB", value / 1024 / 1024);
    } else if (size <= 1099511627775LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fGB", value / 1024 / 1024 / 1024);
    } else {
        std::snprintf(buffer, sizeof buffer, "%0.1fTB", value / 1024 / 1024 / 1024 / 1024);
    }
    text->assign(buffer);
    return true;
}

std::string_view nameFromPath(std::string_view path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return path;
    return path.substr(slash + 1);
}

}  // namespace tenmori::detail
