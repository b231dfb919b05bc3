#include "core/VersionData.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// The leading number of a version part as atoi reads it (blanks, a sign,
// digits), held within the range of int.
int partValue(std::string_view part) {
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

// The first four parts between dots; runs of dots separate once, leading and
// trailing dots give no part.
std::array<int, 4> versionNumbers(std::string_view text) {
    std::array<int, 4> numbers{};
    size_t index = 0;
    size_t at = 0;
    while (index < numbers.size() && at < text.size()) {
        while (at < text.size() && text[at] == '.') ++at;
        if (at >= text.size()) break;
        size_t end = text.find('.', at);
        if (end == std::string_view::npos) end = text.size();
        numbers[index++] = partValue(text.substr(at, end - at));
        at = end;
    }
    return numbers;
}

}  // namespace

int VersionData::copy(const VersionData* source) {
    if (source == nullptr) return kErrBadArgument;
    version_.copyFrom(source->version_);
    copyInstallerUrls(*source);
    return kOk;
}

void VersionData::clear() { *this = VersionData(); }

int checkNewVersion(char* isNewer, const char* running, const char* published) {
    if (isNewer == nullptr || running == nullptr || published == nullptr || *running == '\0' || *published == '\0') {
        return kErrBadArgument;
    }
    *isNewer = versionNumbers(published) > versionNumbers(running) ? 1 : 0;
    return kOk;
}

}  // namespace tenmori
