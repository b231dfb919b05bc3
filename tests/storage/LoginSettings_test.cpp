/*
 * Checks how a login is split between the settings file and the secret store. The file holds the
 * login id and a password field that a save leaves empty, while the password goes to the store
 * under that id. Loading joins the two again and moves a password found in an older file into the
 * store if the store takes it. Automatic login depends on the password being in the store, not
 * just in memory. Tests that set no store work with the fixture's secrets_, which can be switched
 * off; the last two use the libsecret store.
 */
#include "storage/LoginSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "StorageTestSupport.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

using test::Bytes;

class LoginSettingsFile : public test::StorageTest {
protected:
    static std::string path() { return base("QVDLoginSettings.dat"); }
};

// Follows a login through save, load by a second object and logout. The objects share nothing but
// the file and the store, so what the second one knows must have come from there.
TEST_F(LoginSettingsFile, SavedLoginRoundTrip) {
    LoginSettings settings;
    settings.setLoginId("user@example.jp");
    settings.setPassword("pässword-1");
    EXPECT_FALSE(settings.canLoginAutomatically());  // not in the store yet
    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()), Bytes().str("user@example.jp").str("").data());
    EXPECT_EQ(test::fileMode(path()), 0600);
    std::string secret;
    ASSERT_EQ(secrets_->lookup(SecretKind::LoginPassword, "user@example.jp", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "pässword-1");
    EXPECT_TRUE(settings.canLoginAutomatically());

    LoginSettings loaded;
    ASSERT_EQ(loaded.load(), 0);
    EXPECT_STREQ(loaded.getLoginId(), "user@example.jp");
    EXPECT_STREQ(loaded.getPassword(), "pässword-1");
    EXPECT_TRUE(loaded.canLoginAutomatically());

    // Logout: two empty strings, the item removed, no automatic login next time.
    loaded.setLoginId("");
    loaded.setPassword("");
    ASSERT_EQ(loaded.save(), 0);
    // Two empty strings are two four-byte counts of zero, hence eight zero bytes.
    EXPECT_EQ(test::readWholeFile(path()), std::string(8, '\0'));
    EXPECT_EQ(secrets_->size(), 0u);
    LoginSettings afterLogout;
    ASSERT_EQ(afterLogout.load(), 0);
    EXPECT_FALSE(afterLogout.canLoginAutomatically());
}

// A login id alone is not enough, whether the store has no item for it or the data folder is gone.
// Both cases load with code 0.
TEST_F(LoginSettingsFile, NoAutomaticLoginWithoutAPassword) {
    writeFile(path(), Bytes().str("only-id").str(""));
    LoginSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_STREQ(settings.getLoginId(), "only-id");
    EXPECT_STREQ(settings.getPassword(), "");
    EXPECT_FALSE(settings.canLoginAutomatically());

    LoginSettings none;
    test::removeTree(test::dataFolder());
    ASSERT_EQ(none.load(), 0);
    EXPECT_STREQ(none.getLoginId(), "");
    EXPECT_FALSE(none.canLoginAutomatically());
}

// One object is saved twice, so the second save has to remove the item stored under the previous
// id. Otherwise the password of "first" would stay behind with no file pointing to it.
TEST_F(LoginSettingsFile, AnotherLoginIdRemovesTheOldItem) {
    LoginSettings settings;
    settings.setLoginId("first");
    settings.setPassword("one");
    ASSERT_EQ(settings.save(), 0);
    settings.setLoginId("second");
    settings.setPassword("two");
    ASSERT_EQ(settings.save(), 0);
    EXPECT_FALSE(secrets_->contains(SecretKind::LoginPassword, "first"));
    EXPECT_TRUE(secrets_->contains(SecretKind::LoginPassword, "second"));
    EXPECT_EQ(secrets_->size(), 1u);
}

TEST_F(LoginSettingsFile, RotatedLegacyPasswordMovesIntoTheStore) {
    std::string rotated = "Legacy-Pass 123";
    scrambleString(&rotated);
    // Guards the test itself: if scrambling changed nothing, a load that skipped the conversion
    // would pass as well.
    ASSERT_NE(rotated, "Legacy-Pass 123");
    writeFile(path(), Bytes().str("old-user").str(rotated));

    LoginSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_STREQ(settings.getPassword(), "Legacy-Pass 123");
    std::string secret;
    ASSERT_EQ(secrets_->lookup(SecretKind::LoginPassword, "old-user", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "Legacy-Pass 123");
    // No save was called, so it is the load that rewrites the file once the store has the
    // password.
    EXPECT_EQ(test::readWholeFile(path()), Bytes().str("old-user").str("").data());
    EXPECT_TRUE(settings.canLoginAutomatically());
}

// With the store off, the old file is the one lasting copy of the password, so the load leaves it
// as it is. An explicit save then drops the password from the file rather than writing it there.
TEST_F(LoginSettingsFile, WithoutSecretStoreThePasswordStaysInMemory) {
    secrets_->setAvailable(false);
    std::string rotated = "Legacy1";
    scrambleString(&rotated);
    const std::string legacy = Bytes().str("old-user").str(rotated);
    writeFile(path(), legacy);
    LoginSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_STREQ(settings.getPassword(), "Legacy1");
    EXPECT_FALSE(settings.canLoginAutomatically());
    EXPECT_EQ(test::readWholeFile(path()), legacy);  // nothing took the password

    settings.setLoginId("user");
    settings.setPassword("fresh");
    ASSERT_EQ(settings.save(), 0);  // the rest of the record is saved
    EXPECT_EQ(test::readWholeFile(path()), Bytes().str("user").str("").data());
    EXPECT_STREQ(settings.getPassword(), "fresh");
    EXPECT_FALSE(settings.canLoginAutomatically());

    // Stands for the next start of the program: neither file nor store got "fresh", so it is gone.
    LoginSettings next;
    ASSERT_EQ(next.load(), 0);
    EXPECT_STREQ(next.getPassword(), "");
    EXPECT_FALSE(next.canLoginAutomatically());
}

// A password the store could not be asked for is not removed by a save that
// happens once the store answers again.
TEST_F(LoginSettingsFile, UnreadPasswordIsNotRemoved) {
    secrets_->store(SecretKind::LoginPassword, "user", "kept");
    writeFile(path(), Bytes().str("user").str(""));
    secrets_->setAvailable(false);
    LoginSettings settings;
    ASSERT_EQ(settings.load(), 0);
    // The store comes back between load and save, so the save could delete the item. The password
    // in memory is empty because it could not be read, which must not be taken for the logout that
    // setting an empty password means.
    secrets_->setAvailable(true);
    ASSERT_EQ(settings.save(), 0);
    EXPECT_TRUE(secrets_->contains(SecretKind::LoginPassword, "user"));
}

TEST_F(LoginSettingsFile, TextsAreCutTo4096Bytes) {
    LoginSettings settings;
    // The last character takes two bytes, which makes 4097. Cutting at 4096 would split it, so the
    // whole character goes and 4095 bytes remain.
    settings.setLoginId((std::string(4095, 'a') + "é").c_str());
    EXPECT_EQ(std::string(settings.getLoginId()), std::string(4095, 'a'));
    settings.setPassword(std::string(5000, 'p').c_str());
    EXPECT_EQ(std::string(settings.getPassword()).size(), 4096u);
    // A null text clears the field like an empty one.
    settings.setPassword(nullptr);
    EXPECT_STREQ(settings.getPassword(), "");
}

// With the real Secret Service of scripts/with-session.
TEST_F(LoginSettingsFile, RealSecretServiceKeepsTheSavedPassword) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Both variables are needed: a session bus by itself does not tell that a Secret Service may
    // be used.
    if (bus == nullptr || *bus == '\0' || std::getenv("TENMORI_SECRET_SERVICE") == nullptr) {
        GTEST_SKIP() << "no session bus with a Secret Service; run the tests through "
                        "scripts/with-session";
    }
    auto store = makeLibsecretStore();
    // The process id keeps test runs that share one service from touching each other's item.
    const std::string login = "storage-test-" + std::to_string(::getpid()) + "@example.jp";
    {
        LoginSettings settings;
        settings.setSecretStore(store);
        settings.setLoginId(login.c_str());
        settings.setPassword("real-secret");
        ASSERT_EQ(settings.save(), 0);
        EXPECT_TRUE(settings.canLoginAutomatically());
    }
    {
        LoginSettings settings;
        settings.setSecretStore(store);
        ASSERT_EQ(settings.load(), 0);
        EXPECT_STREQ(settings.getPassword(), "real-secret");
        EXPECT_TRUE(settings.canLoginAutomatically());
        // The logout doubles as cleanup, so the real service does not keep the test's item.
        settings.setLoginId("");
        settings.setPassword("");
        ASSERT_EQ(settings.save(), 0);
    }
    std::string secret;
    EXPECT_EQ(store->lookup(SecretKind::LoginPassword, login, &secret), SecretResult::NotFound);
}

// No session bus at all: the libsecret store cannot answer, the save still
// succeeds, and no automatic login starts.
TEST_F(LoginSettingsFile, NoSecretServiceAtAll) {
    // Copied because the pointer from getenv may not survive unsetenv. The optional keeps an unset
    // variable apart from an empty one, so the end of the test restores the same state.
    std::optional<std::string> bus;
    if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS")) bus = value;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");  // and the test's runtime folder has no bus socket
    auto store = makeLibsecretStore();
    LoginSettings settings;
    settings.setSecretStore(store);
    settings.setLoginId("user");
    settings.setPassword("secret");
    EXPECT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()), Bytes().str("user").str("").data());
    EXPECT_FALSE(settings.canLoginAutomatically());
    LoginSettings next;
    next.setSecretStore(store);
    EXPECT_EQ(next.load(), 0);
    EXPECT_STREQ(next.getPassword(), "");
    EXPECT_FALSE(next.canLoginAutomatically());
    // Later tests in this process need the variable again. The checks above are EXPECT, which
    // carry on after a failure, so this line is still reached.
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->c_str(), 1);
}

}  // namespace
}  // namespace tenmori
