/*
 * Checks the connect settings file together with the secret store: the file holds the proxy
 * fields, the auth mode and the account ids, while the proxy password and the terminal ids belong
 * in the store. Tests place bytes or fill a record, call load or save, then look at the file, the
 * store, the files kept aside and the log. A load can itself rewrite the file, when the auth mode
 * is bad or when old secrets move to the store. The record also remembers which of two places its
 * file came from, and a save goes back there.
 */
#include <gtest/gtest.h>

#include <string>

#include "StorageTestSupport.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

using test::Bytes;

class ConnectSettingsFile : public test::StorageTest {
protected:
    std::string path() const { return base("QVDConnectSettings.dat"); }

    // The file as the table lays it out, secrets with the count 0.
    static Bytes fileBytes(char proxyMode, const std::string& host, const std::string& port, const std::string& user,
                           char authMode, const std::vector<std::string>& accounts) {
        // The two empty strings are where the secrets once stood: the proxy password after the
        // user, and the terminal id after each account. They must still be written, because the
        // fields are found by position alone.
        Bytes bytes;
        bytes.ch(proxyMode).str(host).str(port).str(user).str("").ch(authMode);
        bytes.i32(static_cast<int32_t>(accounts.size()));
        for (const std::string& account : accounts) bytes.str(account).str("");
        return bytes;
    }

    std::string terminalIdOf(ConnectSettings& settings, const char* accountId) {
        // Changes the current account of the record and leaves it changed, so a test that goes on
        // to set an id must first choose its account again.
        settings.setAccountId(accountId);
        auto id = settings.getTerminalAuthId();
        return id ? *id : "<none>";
    }
};

TEST_F(ConnectSettingsFile, SaveWritesTheLayoutAndPutsSecretsInTheStore) {
    ConnectSettings settings;
    settings.setProxyMode('3');
    settings.setProxyHost("proxy.example.jp");
    settings.setProxyPort("8080");
    settings.setProxyUser("proxyuser");
    settings.setProxyPassword("proxy-secret");
    settings.setAuthMode('1');
    settings.setAccountId("acc-1");
    ASSERT_EQ(settings.setTerminalAuthId("TERM-1"), 0);
    settings.setAccountId("acc-2");
    // An account with an empty id still gets its entry in the file, but no item in the store.
    ASSERT_EQ(settings.setTerminalAuthId(""), 0);

    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()),
              fileBytes('3', "proxy.example.jp", "8080", "proxyuser", '1', {"acc-1", "acc-2"}).data());
    EXPECT_EQ(test::fileMode(path()), 0600);
    std::string secret;
    ASSERT_EQ(secrets_->lookup(SecretKind::ProxyPassword, "", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "proxy-secret");
    ASSERT_EQ(secrets_->lookup(SecretKind::TerminalAuthId, "acc-1", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "TERM-1");
    EXPECT_FALSE(secrets_->contains(SecretKind::TerminalAuthId, "acc-2"));

    // Round trip: the proxy mode byte is not taken, the rest comes back.
    ConnectSettings loaded;
    ASSERT_EQ(loaded.load(), 0);
    // '3' was written, yet '2' comes back: the byte is read past, not used.
    EXPECT_EQ(loaded.getProxyMode(), '2');
    EXPECT_EQ(loaded.getProxyHost(), "proxy.example.jp");
    EXPECT_EQ(loaded.getProxyPort(), "8080");
    EXPECT_EQ(loaded.getProxyUser(), "proxyuser");
    EXPECT_EQ(loaded.getProxyPassword(), "proxy-secret");
    EXPECT_EQ(loaded.getAuthMode(), '1');
    ASSERT_EQ(loaded.getTerminalAuthDataCount(), 2);
    EXPECT_EQ(terminalIdOf(loaded, "acc-1"), "TERM-1");
    EXPECT_EQ(terminalIdOf(loaded, "acc-2"), "");
    EXPECT_EQ(terminalIdOf(loaded, "acc-3"), "<none>");

    // The next save writes '2' as the first byte; clearing an id removes its item.
    loaded.setAccountId("acc-1");
    // The account was set again just before, since the last terminalIdOf call left "acc-3" as the
    // current one.
    ASSERT_EQ(loaded.setTerminalAuthId(""), 0);
    ASSERT_EQ(loaded.save(), 0);
    EXPECT_EQ(test::readWholeFile(path())[0], '2');
    EXPECT_FALSE(secrets_->contains(SecretKind::TerminalAuthId, "acc-1"));
}

TEST_F(ConnectSettingsFile, NoFileLeavesDefaultsAndCreatesOnlyFolders) {
    ConnectSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_EQ(settings.getAuthMode(), '2');
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 0);
    EXPECT_EQ(test::fileMode(test::dataFolder()), 0700);
    // fileMode gives -1 where there is no file: the load made the data folder, with mode 0700, but
    // wrote no settings.
    EXPECT_EQ(test::fileMode(path()), -1);
}

TEST_F(ConnectSettingsFile, OptionalTails) {
    struct Case {
        const char* what;
        std::string bytes;
        char authMode;
        int entries;
    };
    // Everything up to the proxy password is required. The auth mode and the entry list behind it
    // may be absent, which leaves '2' and no entries and is not treated as damage; a negative
    // count reads as no entries.
    const Bytes head = Bytes().ch('1').str("h").str("81").str("u").str("");
    const Case cases[] = {
        {"ends after the proxy password", head, '2', 0},
        {"ends after the auth mode", Bytes(head).ch('4'), '4', 0},
        {"no entries", Bytes(head).ch('5').i32(0), '5', 0},
        {"negative count", Bytes(head).ch('3').i32(-4), '3', 0},
        {"two entries", Bytes(head).ch('1').i32(2).str("a").str("").str("b").str(""), '1', 2},
    };
    for (const Case& c : cases) {
        writeFile(path(), c.bytes);
        ConnectSettings settings;
        ASSERT_EQ(settings.load(), 0) << c.what;
        EXPECT_EQ(settings.getAuthMode(), c.authMode) << c.what;
        EXPECT_EQ(settings.getTerminalAuthDataCount(), c.entries) << c.what;
        EXPECT_EQ(settings.getProxyHost(), "h") << c.what;
        EXPECT_EQ(settings.getProxyPort(), "81") << c.what;
        EXPECT_TRUE(keptAside(path()).empty()) << c.what;
    }
}

TEST_F(ConnectSettingsFile, FieldsOverTheirWidthKeepTheNextFieldsInPlace) {
    // The host is stored with 5000 bytes and the port with 6, against widths of 4096 and 4. The
    // reader must step over the whole stored length and not just the part it keeps, or the
    // leftover 904 bytes of the host would be taken for the port.
    writeFile(path(), Bytes()
                          .ch('2')
                          .str(std::string(5000, 'h'))
                          .str("123456")
                          .str("user")
                          .str("")
                          .ch('4')
                          .i32(1)
                          .str("acc")
                          .str(""));
    secrets_->store(SecretKind::TerminalAuthId, "acc", "TID");
    ConnectSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_EQ(settings.getProxyHost(), std::string(4096, 'h'));
    EXPECT_EQ(settings.getProxyPort(), "1234");
    EXPECT_EQ(settings.getProxyUser(), "user");
    EXPECT_EQ(settings.getAuthMode(), '4');
    EXPECT_EQ(terminalIdOf(settings, "acc"), "TID");
}

// A bad auth mode byte resets the mode, but the registrations behind it are
// read and written back, and the bad file is kept aside.
TEST_F(ConnectSettingsFile, BadAuthModeKeepsTheTerminalRegistrations) {
    const std::string bad = fileBytes('1', "h", "", "", '9', {"acc-1", "acc-2"});
    writeFile(path(), bad);
    secrets_->store(SecretKind::TerminalAuthId, "acc-1", "T1");
    secrets_->store(SecretKind::TerminalAuthId, "acc-2", "T2");

    ConnectSettings settings;
    // The code is 3317 although the load has already repaired the file: the mode becomes '2', the
    // rewritten file is compared byte by byte, and its first byte is '2' as after any save. A
    // caller must not take this code to mean that the record is empty.
    EXPECT_EQ(settings.load(), 3317);
    EXPECT_EQ(settings.getAuthMode(), '2');
    EXPECT_EQ(terminalIdOf(settings, "acc-1"), "T1");
    EXPECT_EQ(terminalIdOf(settings, "acc-2"), "T2");
    EXPECT_EQ(test::readWholeFile(path()), fileBytes('2', "h", "", "", '2', {"acc-1", "acc-2"}).data());
    auto aside = keptAside(path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readWholeFile(aside[0]), bad);
}

TEST_F(ConnectSettingsFile, DamagedFileKeepsWhatWasWholeAndIsKeptAsideBeforeTheNextSave) {
    const std::string whole = fileBytes('2', "host", "80", "user", '3', {"acc-1", "acc-2"});
    struct Case {
        const char* what;
        std::string bytes;
        std::string host;
        char authMode;
        int entries;
    };
    // Fields read whole before the damage are kept, the rest stays at its defaults. Cutting three
    // bytes leaves one of the four length bytes of the second entry's last string, so one entry
    // survives. Six bytes hold the mode, the host length and a single "h", so the host stays
    // empty. The huge length and the huge count must neither be allocated nor looped over up to
    // their stated size.
    const Case cases[] = {
        {"cut inside the second entry", whole.substr(0, whole.size() - 3), "host", '3', 1},
        {"cut inside the host", whole.substr(0, 6), "", '2', 0},
        {"huge host length", Bytes().ch('2').i32(0x7FFFFFF0).raw("host"), "", '2', 0},
        {"huge count", Bytes().ch('2').str("host").str("").str("").str("").ch('3').i32(0x7FFFFFFF), "host", '3', 0},
    };
    for (const Case& c : cases) {
        test::removeTree(test::dataFolder());
        writeFile(path(), c.bytes);
        ConnectSettings settings;
        ASSERT_EQ(settings.load(), 0) << c.what;
        EXPECT_EQ(settings.getProxyHost(), c.host) << c.what;
        EXPECT_EQ(settings.getAuthMode(), c.authMode) << c.what;
        EXPECT_EQ(settings.getTerminalAuthDataCount(), c.entries) << c.what;
        // The load alone leaves the damaged file in place; it is the save that must first put it
        // aside, byte for byte, before writing the new one.
        ASSERT_EQ(settings.save(), 0) << c.what;
        auto aside = keptAside(path());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(test::readWholeFile(aside[0]), c.bytes) << c.what;
        // Only once: the saved file is whole again.
        ASSERT_EQ(settings.save(), 0) << c.what;
        EXPECT_EQ(keptAside(path()).size(), 1u) << c.what;
    }
}

TEST_F(ConnectSettingsFile, LegacySecretFieldsMoveIntoTheStore) {
    const std::string legacy =
        Bytes().ch('3').str("h").str("8080").str("u").str("old-proxy-pass").ch('1').i32(1).str("acc").str("LEGACY-ID");
    writeFile(path(), legacy);
    ConnectSettings settings;
    // One load does three things: it takes the secrets into the record, stores them and rewrites
    // the file with empty secret fields, so no save is needed to get them off the disk.
    ASSERT_EQ(settings.load(), 0);
    EXPECT_EQ(settings.getProxyPassword(), "old-proxy-pass");
    EXPECT_EQ(terminalIdOf(settings, "acc"), "LEGACY-ID");
    std::string secret;
    ASSERT_EQ(secrets_->lookup(SecretKind::ProxyPassword, "", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "old-proxy-pass");
    ASSERT_EQ(secrets_->lookup(SecretKind::TerminalAuthId, "acc", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "LEGACY-ID");
    // Out of the file at once.
    EXPECT_EQ(test::readWholeFile(path()), fileBytes('2', "h", "8080", "u", '1', {"acc"}).data());
}

TEST_F(ConnectSettingsFile, WithoutSecretStoreSecretsStayInMemoryOnly) {
    secrets_->setAvailable(false);
    const std::string legacy = Bytes().ch('2').str("h").str("").str("").str("pp").ch('1').i32(1).str("acc").str("LID");
    writeFile(path(), legacy);
    ConnectSettings settings;
    ASSERT_EQ(settings.load(), 0);
    EXPECT_EQ(terminalIdOf(settings, "acc"), "LID");
    // Nothing can take the secrets: the legacy file is not rewritten by the load.
    EXPECT_EQ(test::readWholeFile(path()), legacy);

    // A save still succeeds; nothing is written in the secrets' place.
    settings.setAccountId("acc-new");
    ASSERT_EQ(settings.setTerminalAuthId("NEW"), 0);
    // This save writes empty secret fields over the old ones while the store takes nothing, so
    // from here on only the record in memory holds "pp", "LID" and "NEW".
    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()), fileBytes('2', "h", "", "", '1', {"acc", "acc-new"}).data());
    EXPECT_EQ(terminalIdOf(settings, "acc-new"), "NEW");
    EXPECT_EQ(settings.getProxyPassword(), "pp");
    EXPECT_EQ(secrets_->size(), 0u);
}

// An id the store could not be asked for at load must not be removed by a
// save once the store answers again.
TEST_F(ConnectSettingsFile, UnreadSecretIsNotRemovedByALaterSave) {
    secrets_->store(SecretKind::TerminalAuthId, "acc", "KEEP");
    writeFile(path(), fileBytes('2', "", "", "", '1', {"acc"}));
    secrets_->setAvailable(false);
    ConnectSettings settings;
    ASSERT_EQ(settings.load(), 0);
    // The id reads as "" because the store gave no answer, which looks the same as an id that was
    // cleared. The save has to tell the two apart: a cleared id removes its stored item, an unread
    // one must leave it.
    EXPECT_EQ(terminalIdOf(settings, "acc"), "");
    secrets_->setAvailable(true);
    ASSERT_EQ(settings.save(), 0);
    std::string secret;
    ASSERT_EQ(secrets_->lookup(SecretKind::TerminalAuthId, "acc", &secret), SecretResult::Ok);
    EXPECT_EQ(secret, "KEEP");
}

TEST_F(ConnectSettingsFile, InstalledFileTakesPrecedenceAndTheCurrentFolderIsNeverRead) {
    // A file planted in the current folder is not the client's.
    writeFile(test::testRoot() + "/work/QVDConnectSettings.dat", fileBytes('2', "planted", "", "", '4', {}));
    const std::string local = test::executableFolder() + "/QVDConnectSettings.dat";
    writeFile(local, fileBytes('2', "local", "", "", '4', {}));
    writeFile(path(), fileBytes('2', "data", "", "", '5', {}));
    ConnectSettings settings;
    // Three candidates exist with different hosts, so the host that comes back names the file that
    // was read. The executable folder goes before the data folder.
    ASSERT_EQ(settings.load(), 0);
    EXPECT_EQ(settings.getProxyHost(), "local");
    settings.setProxyHost("changed");
    ASSERT_EQ(settings.save(), 0);
    // The save goes to the file that was loaded; the one in the data folder keeps its "data" host
    // untouched.
    EXPECT_EQ(test::readWholeFile(local), fileBytes('2', "changed", "", "", '4', {}).data());
    EXPECT_EQ(test::readWholeFile(path()), fileBytes('2', "data", "", "", '5', {}).data());

    std::string buffer;
    // Place 1 is the executable folder and place 2 the data folder, whichever of them the record
    // was loaded from.
    ASSERT_EQ(settings.getFilepath(&buffer, 1, false), 0);
    EXPECT_EQ(buffer, local);
    ASSERT_EQ(settings.getFilepath(&buffer, 2, false), 0);
    EXPECT_EQ(buffer, path());
}

// A bad auth mode in the executable folder's file: that file is rewritten and
// named in the log line, the data folder is left alone.
TEST_F(ConnectSettingsFile, BadAuthModeInTheInstalledFileIsLoggedWithItsPath) {
    const std::string local = test::executableFolder() + "/QVDConnectSettings.dat";
    writeFile(local, fileBytes('2', "local", "", "", '7', {"acc-1"}));
    ConnectSettings settings;
    EXPECT_EQ(settings.load(), 3317);
    EXPECT_EQ(test::readWholeFile(local), fileBytes('2', "local", "", "", '2', {"acc-1"}).data());
    // The log goes to the data folder even here, but no settings file may appear beside it.
    EXPECT_EQ(test::fileMode(path()), -1);
    const std::string log = test::readWholeFile(test::dataFolder() + "/QVD.log");
    const size_t line = log.find("(RUREV237)");
    ASSERT_NE(line, std::string::npos) << log;
    // The search for the path is limited to the one log line with this code, so a path named in
    // some other line does not count.
    const size_t end = log.find('\n', line);
    EXPECT_NE(log.substr(line, end - line).find(local), std::string::npos) << log;
}

TEST_F(ConnectSettingsFile, UnreadableFileIs3316AndLeavesTheRecord) {
    // Permission bits do not stop root from reading, so the body runs without privileges; the
    // access check confirms that the file really is closed to it.
    test::runUnprivileged([&] {
        std::filesystem::create_directories(test::dataFolder());
        writeFile(path(), fileBytes('2', "h", "", "", '4', {}));
        ::chmod(path().c_str(), 0);
        ASSERT_NE(::access(path().c_str(), R_OK), 0);
        ConnectSettings settings;
        settings.setProxyHost("before");
        // Unlike a damaged file, one that cannot be opened changes nothing in the record: the host
        // set before the load is still there.
        EXPECT_EQ(settings.load(), 3316);
        EXPECT_EQ(settings.getProxyHost(), "before");
        ::chmod(path().c_str(), 0600);
    });
}

// A failure at any step of the save leaves a file that loads whole: the
// previous content or the new one.
TEST_F(ConnectSettingsFile, FailureAtAnySaveStepLeavesALoadableFile) {
    const std::string before = fileBytes('2', "before", "", "", '4', {"acc"});
    const std::string after = fileBytes('2', "after", "", "", '4', {"acc"});
    for (SafeSaveStep failing : test::allSafeSaveSteps()) {
        test::removeTree(test::dataFolder());
        writeFile(path(), before);
        ConnectSettings settings;
        ASSERT_EQ(settings.load(), 0);
        settings.setProxyHost("after");
        setSafeSaveFailureHook([&](SafeSaveStep step) { return step == failing; });
        int code = settings.save();
        // The hook is global and refers to the loop variable, so it is taken out before anything
        // else reads or writes files.
        setSafeSaveFailureHook(nullptr);
        const std::string now = test::readWholeFile(path());
        // Either content is accepted when the save reports 0, but a save that reports an error
        // must have left the old file. A mixture or a missing file fails in both cases.
        EXPECT_TRUE(now == before || now == after) << static_cast<int>(failing);
        if (code != 0) {
            EXPECT_EQ(now, before) << static_cast<int>(failing);
        }
        ConnectSettings reloaded;
        ASSERT_EQ(reloaded.load(), 0);
        EXPECT_EQ(reloaded.getTerminalAuthDataCount(), 1);
    }
}

}  // namespace
}  // namespace tenmori
