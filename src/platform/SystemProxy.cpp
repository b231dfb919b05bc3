/*
 * Finds the proxy for HTTPS connections in one of two sources: the environment, whose text
 * parseProxyText takes apart, or else the desktop's GSettings values. The two are not mixed: a
 * proxy named by the environment takes its bypass list from there too, and a value set there
 * decides the outcome even when it does not parse. Each reader fills a local SystemProxySettings
 * and moves it to *out only once it is complete, so a false return leaves the caller's value
 * alone.
 */
#include "platform/SystemProxy.h"

#include <gio/gio.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace tenmori {
namespace {

// A variable that is set but empty counts as unset, so the second name gets its turn. The returned
// pointer belongs to the environment and must not be freed.
const char* environmentValue(const char* first, const char* second) {
    for (const char* name : {first, second}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns % and two hex digits into one byte and copies everything else as it stands: "p%40ss"
// becomes "p@ss", while "50%" and "%zz" stay unchanged. Decoded bytes are not looked at again, so
// "%2541" gives "%41".
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool parsePort(std::string_view text, int* port) {
    // Five digits at most keep the value at or below 99999, so the sum cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

struct GObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object != nullptr) g_object_unref(object);
    }
};
using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;

// Takes ownership of a string GLib allocated: copies it, frees it, and turns null into "".
std::string takeString(gchar* text) {
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

// GSettings aborts the process for an unknown schema: look it up first.
bool proxySchemaInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return false;
    // TRUE searches the parent sources too. The lookup hands out a reference, which is released
    // below because only the schema's presence matters.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE);
    if (schema == nullptr) return false;
    g_settings_schema_unref(schema);
    return true;
}

bool readDesktopProxy(SystemProxySettings* out) {
    if (!proxySchemaInstalled()) return false;
    SettingsPtr proxy(g_settings_new("org.gnome.system.proxy"));
    if (takeString(g_settings_get_string(proxy.get(), "mode")) != "manual") return false;
    SettingsPtr https(g_settings_get_child(proxy.get(), "https"));
    SystemProxySettings found;
    found.host = takeString(g_settings_get_string(https.get(), "host"));
    if (found.host.empty()) return false;
    found.port = g_settings_get_int(https.get(), "port");
    // A port out of range does not discard the proxy; it falls back to 0, the default port.
    if (found.port < 0 || found.port > 65535) found.port = 0;

    // Credentials are kept with the HTTP proxy; they apply when both name
    // the same host.
    SettingsPtr http(g_settings_get_child(proxy.get(), "http"));
    if (g_settings_get_boolean(http.get(), "use-authentication") &&
        takeString(g_settings_get_string(http.get(), "host")) == found.host) {
        found.user = takeString(g_settings_get_string(http.get(), "authentication-user"));
        // Without a user the password stays unset; with one, an empty stored password becomes ""
        // rather than none.
        if (!found.user.empty()) {
            found.password = takeString(g_settings_get_string(http.get(), "authentication-password"));
        }
    }

    gchar** ignore = g_settings_get_strv(proxy.get(), "ignore-hosts");
    for (gchar** p = ignore; p != nullptr && *p != nullptr; ++p) {
        if (!found.noProxy.empty()) found.noProxy.push_back(',');
        found.noProxy.append(*p);
    }
    g_strfreev(ignore);
    *out = std::move(found);
    return true;
}

}  // namespace

bool parseProxyText(std::string_view text, SystemProxySettings* out) {
    if (out == nullptr) return false;
    SystemProxySettings parsed;
    const size_t schemeEnd = text.find("://");
    if (schemeEnd != std::string_view::npos) {
        parsed.scheme.assign(text.substr(0, schemeEnd));
        for (char& c : parsed.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (parsed.scheme != "http" && parsed.scheme != "https") return false;
        text.remove_prefix(schemeEnd + 3);
    }
    // The path is cut off before the user part is sought, so a '/' inside a password has to be
    // written as %2F.
    const size_t slash = text.find('/');
    if (slash != std::string_view::npos) text = text.substr(0, slash);
    // The last '@' ends the user part and the first ':' in it ends the user name, so
    // "u:a:b@c@proxy" gives the password "a:b@c". Decoding comes after the split, so an encoded
    // separator stays part of its field.
    const size_t at = text.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = text.substr(0, at);
        const size_t colon = userInfo.find(':');
        parsed.user = percentDecode(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) parsed.password = percentDecode(userInfo.substr(colon + 1));
        text.remove_prefix(at + 1);
    }
    std::string_view portText;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:3128"
    // gives host "::1" and port 3128.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        parsed.host.assign(text.substr(1, close - 1));
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
        }
    } else {
        const size_t colon = text.rfind(':');
        parsed.host.assign(text.substr(0, colon));
        if (colon != std::string_view::npos) portText = text.substr(colon + 1);
    }
    if (parsed.host.empty()) return false;
    // An empty port, as in "proxy:", is accepted and leaves 0.
    if (!portText.empty() && !parsePort(portText, &parsed.port)) return false;
    *out = std::move(parsed);
    return true;
}

bool getSystemHttpsProxy(SystemProxySettings* out) {
    if (out == nullptr) return false;
    if (const char* env = environmentValue("https_proxy", "HTTPS_PROXY")) {
        SystemProxySettings parsed;
        if (!parseProxyText(env, &parsed)) return false;
        if (const char* noProxy = environmentValue("no_proxy", "NO_PROXY")) parsed.noProxy = noProxy;
        *out = std::move(parsed);
        return true;
    }
    return readDesktopProxy(out);
}

}  // namespace tenmori
