#include "platform/SecretStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/TestEnv.h"

namespace tenmori {
namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The contract every store keeps, run over the in-memory store and, inside a
// session with gnome-keyring (scripts/with-session), the libsecret store.
void checkStoreFindReplaceRemove(SecretStore& store, const std::string& suffix) {
    const std::string login = "user@example.jp" + suffix;
    std::string value = "unchanged";
    ASSERT_EQ(store.lookup(SecretKind::LoginPassword, login, &value), SecretResult::NotFound);
    EXPECT_EQ(value, "unchanged");

    ASSERT_EQ(store.store(SecretKind::LoginPassword, login, "pässwörd 1"), SecretResult::Ok);
    ASSERT_EQ(store.lookup(SecretKind::LoginPassword, login, &value), SecretResult::Ok);
    EXPECT_EQ(value, "pässwörd 1");

    // The same key under another kind is another item.
    ASSERT_EQ(store.store(SecretKind::TerminalAuthId, login, "terminal"), SecretResult::Ok);
    ASSERT_EQ(store.store(SecretKind::LoginPassword, login, "second"), SecretResult::Ok);
    ASSERT_EQ(store.lookup(SecretKind::LoginPassword, login, &value), SecretResult::Ok);
    EXPECT_EQ(value, "second");
    ASSERT_EQ(store.lookup(SecretKind::TerminalAuthId, login, &value), SecretResult::Ok);
    EXPECT_EQ(value, "terminal");
    EXPECT_EQ(store.lookup(SecretKind::LoginPassword, login + "x", &value), SecretResult::NotFound);

    ASSERT_EQ(store.remove(SecretKind::LoginPassword, login), SecretResult::Ok);
    EXPECT_EQ(store.lookup(SecretKind::LoginPassword, login, &value), SecretResult::NotFound);
    EXPECT_EQ(store.remove(SecretKind::LoginPassword, login), SecretResult::Ok);  // none left
    ASSERT_EQ(store.lookup(SecretKind::TerminalAuthId, login, &value), SecretResult::Ok);
    ASSERT_EQ(store.remove(SecretKind::TerminalAuthId, login), SecretResult::Ok);

    ASSERT_EQ(store.store(SecretKind::ProxyPassword, "", "proxy"), SecretResult::Ok);
    ASSERT_EQ(store.lookup(SecretKind::ProxyPassword, "", &value), SecretResult::Ok);
    EXPECT_EQ(value, "proxy");
    ASSERT_EQ(store.remove(SecretKind::ProxyPassword, ""), SecretResult::Ok);
}

TEST(SecretStore, MemoryStoreKeepsTheContract) {
    MemorySecretStore store;
    checkStoreFindReplaceRemove(store, "");
    EXPECT_EQ(store.size(), 0u);
}

TEST(SecretStore, MemoryStoreCanPlayAnAbsentService) {
    MemorySecretStore store;
    ASSERT_EQ(store.store(SecretKind::LoginPassword, "a", "x"), SecretResult::Ok);
    store.setAvailable(false);
    std::string value;
    EXPECT_EQ(store.lookup(SecretKind::LoginPassword, "a", &value), SecretResult::Unavailable);
    EXPECT_EQ(store.store(SecretKind::LoginPassword, "a", "y"), SecretResult::Unavailable);
    EXPECT_EQ(store.remove(SecretKind::LoginPassword, "a"), SecretResult::Unavailable);
    store.setAvailable(true);
    ASSERT_EQ(store.lookup(SecretKind::LoginPassword, "a", &value), SecretResult::Ok);
    EXPECT_EQ(value, "x");
}

TEST(SecretStore, RealSecretServiceStoresFindsAndRemoves) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* service = std::getenv("TENMORI_SECRET_SERVICE");
    if (bus == nullptr || *bus == '\0' || service == nullptr) {
        GTEST_SKIP() << "no session bus with a Secret Service; run the tests through "
                        "scripts/with-session";
    }
    auto store = makeLibsecretStore();
    // A suffix per run, so a left-over item of an interrupted run cannot
    // make the first lookup pass.
    checkStoreFindReplaceRemove(*store, "#" + std::to_string(::getpid()));
}

TEST(SecretStore, NoSessionBusMeansUnavailableAtOnce) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    test::TempDir runtime;  // a runtime folder without a bus socket
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    auto store = makeLibsecretStore();
    const auto start = std::chrono::steady_clock::now();
    std::string value = "unchanged";
    EXPECT_EQ(store->store(SecretKind::LoginPassword, "a", "x"), SecretResult::Unavailable);
    EXPECT_EQ(store->lookup(SecretKind::LoginPassword, "a", &value), SecretResult::Unavailable);
    EXPECT_EQ(store->remove(SecretKind::LoginPassword, "a"), SecretResult::Unavailable);
    EXPECT_EQ(value, "unchanged");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(SecretStore, DefaultStoreCanBeReplaced) {
    auto memory = std::make_shared<MemorySecretStore>();
    setDefaultSecretStore(memory);
    EXPECT_EQ(getDefaultSecretStore(), memory);
    setDefaultSecretStore(nullptr);
    auto real = getDefaultSecretStore();
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real, memory);
}

}  // namespace
}  // namespace tenmori
