#include "core/TextHelpers.h"

namespace tenmori {

void convToLowerStr(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) return;
    for (; *source != '\0'; ++source, ++destination) {
        const char c = *source;
        *destination = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

void convToUpperStr(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) return;
    for (; *source != '\0'; ++source, ++destination) {
        const char c = *source;
        *destination = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

}  // namespace tenmori
