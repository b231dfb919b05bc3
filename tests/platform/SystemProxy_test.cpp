#define G_SETTINGS_ENABLE_BACKEND
#include "platform/SystemProxy.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tenmori {
namespace {

void clearProxyEnvironment() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) ::unsetenv(name);
}

TEST(SystemProxy, ParsesProxyTexts) {
    struct Row {
        const char* text;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* user;
        const char* password;  // null: none
    };
    const Row rows[] = {
        {"http://proxy.example:3128", true, "http", "proxy.example", 3128, "", nullptr},
        {"proxy.example:8080/", true, "http", "proxy.example", 8080, "", nullptr},
        {"HTTPS://p.example", true, "https", "p.example", 0, "", nullptr},
        {"http://al%40ice:p%3Ass@p.example:1", true, "http", "p.example", 1, "al@ice", "p:ss"},
        {"http://alice@p.example:1", true, "http", "p.example", 1, "alice", nullptr},
        {"http://alice:@p.example:1", true, "http", "p.example", 1, "alice", ""},
        {"http://[2001:db8::1]:3128", true, "http", "2001:db8::1", 3128, "", nullptr},
        {"socks5://p.example:1080", false, "", "", 0, "", nullptr},
        {"http://:3128", false, "", "", 0, "", nullptr},
        {"http://p.example:70000", false, "", "", 0, "", nullptr},
        {"http://p.example:12ab", false, "", "", 0, "", nullptr},
        {"", false, "", "", 0, "", nullptr},
    };
    for (const Row& row : rows) {
        SystemProxySettings parsed;
        ASSERT_EQ(parseProxyText(row.text, &parsed), row.ok) << row.text;
        if (!row.ok) continue;
        EXPECT_EQ(parsed.scheme, row.scheme) << row.text;
        EXPECT_EQ(parsed.host, row.host) << row.text;
        EXPECT_EQ(parsed.port, row.port) << row.text;
        EXPECT_EQ(parsed.user, row.user) << row.text;
        EXPECT_EQ(parsed.password.has_value(), row.password != nullptr) << row.text;
        if (row.password != nullptr) {
            EXPECT_EQ(*parsed.password, row.password) << row.text;
        }
    }
}

TEST(SystemProxy, EnvironmentFirst) {
    clearProxyEnvironment();
    ::setenv("HTTPS_PROXY", "http://upper.example:2", 1);
    ::setenv("https_proxy", "http://lower.example:1", 1);
    ::setenv("no_proxy", "localhost,.internal", 1);
    SystemProxySettings proxy;
    ASSERT_TRUE(getSystemHttpsProxy(&proxy));
    EXPECT_EQ(proxy.host, "lower.example");
    EXPECT_EQ(proxy.noProxy, "localhost,.internal");
    ::unsetenv("https_proxy");
    ASSERT_TRUE(getSystemHttpsProxy(&proxy));
    EXPECT_EQ(proxy.host, "upper.example");
    clearProxyEnvironment();
}

TEST(SystemProxy, DesktopSettings) {
    clearProxyEnvironment();
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (schema == nullptr) GTEST_SKIP() << "the desktop proxy schema is not installed";
    g_settings_schema_unref(schema);
    // Never write to a real user's settings.
    if (g_strcmp0(G_OBJECT_TYPE_NAME(g_settings_backend_get_default()), "GMemorySettingsBackend") != 0) {
        GTEST_SKIP() << "GSettings does not use the memory backend in this process";
    }
    GSettings* proxy = g_settings_new("org.gnome.system.proxy");
    GSettings* https = g_settings_get_child(proxy, "https");
    GSettings* http = g_settings_get_child(proxy, "http");
    // The memory backend lives as long as the process: each run of the case
    // starts from the defaults.
    for (GSettings* settings : {proxy, https, http}) {
        GSettingsSchema* keysOf = nullptr;
        g_object_get(settings, "settings-schema", &keysOf, nullptr);
        gchar** keys = g_settings_schema_list_keys(keysOf);
        for (gchar** key = keys; *key != nullptr; ++key) g_settings_reset(settings, *key);
        g_strfreev(keys);
        g_settings_schema_unref(keysOf);
    }

    SystemProxySettings found;
    g_settings_set_string(proxy, "mode", "none");
    g_settings_set_string(https, "host", "desk.example");
    g_settings_set_int(https, "port", 3129);
    EXPECT_FALSE(getSystemHttpsProxy(&found));

    g_settings_set_string(proxy, "mode", "manual");
    const char* ignore[] = {"localhost", "10.0.0.0/8", nullptr};
    g_settings_set_strv(proxy, "ignore-hosts", ignore);
    ASSERT_TRUE(getSystemHttpsProxy(&found));
    EXPECT_EQ(found.host, "desk.example");
    EXPECT_EQ(found.port, 3129);
    EXPECT_EQ(found.user, "");
    EXPECT_EQ(found.noProxy, "localhost,10.0.0.0/8");

    // Credentials of the HTTP proxy apply when it is the same host.
    g_settings_set_boolean(http, "use-authentication", TRUE);
    g_settings_set_string(http, "authentication-user", "bob");
    g_settings_set_string(http, "authentication-password", "pw");
    g_settings_set_string(http, "host", "other.example");
    ASSERT_TRUE(getSystemHttpsProxy(&found));
    EXPECT_EQ(found.user, "");
    g_settings_set_string(http, "host", "desk.example");
    ASSERT_TRUE(getSystemHttpsProxy(&found));
    EXPECT_EQ(found.user, "bob");
    EXPECT_EQ(found.password.value_or("?"), "pw");

    // The environment wins over the desktop.
    ::setenv("https_proxy", "http://env.example:1", 1);
    ASSERT_TRUE(getSystemHttpsProxy(&found));
    EXPECT_EQ(found.host, "env.example");
    clearProxyEnvironment();

    g_settings_set_string(https, "host", "");
    EXPECT_FALSE(getSystemHttpsProxy(&found));
    g_settings_set_string(proxy, "mode", "none");
    g_object_unref(http);
    g_object_unref(https);
    g_object_unref(proxy);
}

}  // namespace
}  // namespace tenmori
