/*
 * Collects the system name and version that describe this client. The values come from an
 * os-release file first, with the kernel's answer filling whatever is still empty, and each passes
 * through the character filter before it is stored.
 */
#include "core/ClientData.h"

#include <sys/utsname.h>

#include <fstream>
#include <string>
#include <string_view>

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

constexpr size_t kMaxSystemValueBytes = 64;

// Keeps the characters that are safe inside a header's comment.
std::string headerSafe(std::string_view value) {
    std::string out;
    for (char c : value) {
        // The limit counts kept characters, so dropped ones use up none of it.
        if (out.size() >= kMaxSystemValueBytes) break;
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_' || c == '+';
        if (keep) out += c;
    }
    return out;
}

// The value of `key` in an os-release file, without its quotes.
std::string osReleaseValue(const char* path, std::string_view key) {
    // A file that cannot be opened yields no lines and so looks like one without the key.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The '=' must follow the key directly: looking for ID skips a line starting with
        // ID_LIKE=. The size test comes first so that the character behind the key exists.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        // Only a matching pair is stripped: "1.2" in quotes becomes 1.2, while a lone quote
        // character stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

}  // namespace

int ClientData::copy(const ClientData* source) {
    if (source == nullptr) return kErrBadArgument;
    clientVersion_.copyFrom(source->clientVersion_);
    osName_.copyFrom(source->osName_);
    osVersion_.copyFrom(source->osVersion_);
    screenWidth_ = source->screenWidth_;
    screenHeight_ = source->screenHeight_;
    return kOk;
}

// Assigning a fresh record also sets the screen size back to 0.
void ClientData::clear() { *this = ClientData(); }

int loadSystemClientData(ClientData* data, const char* osReleasePath) {
    if (data == nullptr) return kErrBadArgument;
    try {
        data->setClientVersion(kClientVersion);
        std::string name;
        std::string version;
        const char* paths[] = {osReleasePath, "/etc/os-release", "/usr/lib/os-release"};
        for (const char* path : paths) {
            if (path == nullptr) continue;
            name = headerSafe(osReleaseValue(path, "ID"));
            version = headerSafe(osReleaseValue(path, "VERSION_ID"));
            // A path given by the caller is the only file read, even when it has no ID. Otherwise
            // the second system file is read only if the first gave no name, and its version then
            // replaces the first one's.
            if (!name.empty() || osReleasePath != nullptr) break;
        }
        struct utsname system {};
        // Each value falls back on its own: a file with ID but no VERSION_ID keeps its name and
        // takes the kernel release as version.
        if ((name.empty() || version.empty()) && ::uname(&system) == 0) {
            if (name.empty()) name = headerSafe(system.sysname);
            if (version.empty()) version = headerSafe(system.release);
        }
        data->setOsName(name.c_str());
        data->setOsVersion(version.c_str());
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

}  // namespace tenmori
