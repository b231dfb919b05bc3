/*
 * Checks the records held for a session: a login, an image authentication, a terminal and its
 * authentication, and the client's system values. Most tests fill one record, copy it into another
 * that may hold older values, and then read the target back through its getters. The calls return
 * 0 on success, 9005 for a null argument and 9004 when memory runs out. One test runs a second
 * thread against a shared login record, and another arms an allocation fault and reads the
 * resulting log line. Log and fault state is shared by the process, so the log is reset before its
 * lines are counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/TestEnv.h"
#include "core/ClientData.h"
#include "core/ImageAuthData.h"
#include "core/ListContract.h"
#include "core/LogLines.h"
#include "core/LoginData.h"
#include "core/TerminalAuthData.h"
#include "core/TerminalList.h"

namespace tenmori {
namespace {

// Gives the fields values that differ from the cleared state, so a field that was not copied or
// not cleared shows up. The code fields hold characters: '0' is the byte 48, not the zero byte
// that clear leaves.
void fillLogin(LoginData& login) {
    login.setSessionId("SESSION");
    login.setAccountId("acc");
    login.setLoginId("user");
    login.setNickname("ニック");
    login.setEmail("a@example.com");
    login.setRegistration('1');
    login.setAuthority('0');
    login.setUserStatus('2');
    login.setPlan('2');
    login.setSecurityFolderAccess('1');
    login.setAccountReleaseTime(30);
    login.setAccountRemainingTime(-1);
    login.setAutobackupFolderId("auto");
    login.setMynumberAuth('1');
    login.setFunctionGroup('3');
    login.setOemEnterpriseCode("oem");
    login.setServiceIdentifier("svc");
}

// The cleared texts become null, but the autobackup folder id becomes an empty string, so callers
// may read that one without a null check. Plan and function group go back to the byte 0, not to
// the character '0'.
TEST(LoginData, ClearLeavesNullTextsAndEmptyFolderId) {
    LoginData login;
    fillLogin(login);
    login.clear();
    EXPECT_EQ(login.getSessionId(), nullptr);
    EXPECT_EQ(login.getAccountId(), nullptr);
    EXPECT_EQ(login.getLoginId(), nullptr);
    EXPECT_EQ(login.getNickname(), nullptr);
    EXPECT_EQ(login.getEmail(), nullptr);
    EXPECT_EQ(login.getOemEnterpriseCode(), nullptr);
    EXPECT_EQ(login.getServiceIdentifier(), nullptr);
    ASSERT_NE(login.getAutobackupFolderId(), nullptr);
    EXPECT_STREQ(login.getAutobackupFolderId(), "");
    EXPECT_EQ(login.getPlan(), 0);
    EXPECT_EQ(login.getFunctionGroup(), 0);
    EXPECT_EQ(login.getAccountReleaseTime(), 0);
}

TEST(LoginData, EmptyAndNullTextsDiffer) {
    LoginData login;
    login.setEmail("");
    ASSERT_NE(login.getEmail(), nullptr);
    EXPECT_STREQ(login.getEmail(), "");
    login.setEmail(nullptr);
    EXPECT_EQ(login.getEmail(), nullptr);
    login.setSessionId("s1");
    // The argument may point into the record's own storage, so the setter has to take the new text
    // before it lets go of the old one.
    login.setSessionId(login.getSessionId());
    EXPECT_STREQ(login.getSessionId(), "s1");
}

TEST(LoginData, CopyTakesEveryFieldAndKeepsNulls) {
    LoginData source;
    fillLogin(source);
    source.setEmail(nullptr);
    LoginData target;
    // The target starts with an email while the source has none. A copy that skipped null texts
    // would leave the old address behind.
    target.setEmail("old@example.com");
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_STREQ(target.getSessionId(), "SESSION");
    EXPECT_STREQ(target.getNickname(), "ニック");
    EXPECT_EQ(target.getEmail(), nullptr);
    EXPECT_EQ(target.getRegistration(), '1');
    EXPECT_EQ(target.getAuthority(), '0');
    EXPECT_EQ(target.getUserStatus(), '2');
    EXPECT_EQ(target.getPlan(), '2');
    EXPECT_EQ(target.getSecurityFolderAccess(), '1');
    EXPECT_EQ(target.getAccountReleaseTime(), 30);
    EXPECT_EQ(target.getAccountRemainingTime(), -1);
    EXPECT_STREQ(target.getAutobackupFolderId(), "auto");
    EXPECT_EQ(target.getMynumberAuth(), '1');
    EXPECT_EQ(target.getFunctionGroup(), '3');
    EXPECT_STREQ(target.getOemEnterpriseCode(), "oem");
    EXPECT_STREQ(target.getServiceIdentifier(), "svc");
    EXPECT_EQ(target.copy(nullptr), 9005);
}

// The digits in each method name are the codes it accepts: isFunctionGroup0356 holds for '0', '3',
// '5' and '6'. Code '5' therefore gives true, false, true across the three columns. Codes '2', '8'
// and the unset byte 0 belong to none of the groups.
TEST(LoginData, FunctionGroups) {
    // code, 0356, 0134, 0157
    struct Case {
        char code;
        bool g0356, g0134, g0157;
    };
    const Case cases[] = {
        {'0', true, true, true},    {'1', false, true, true}, {'2', false, false, false}, {'3', true, true, false},
        {'4', false, true, false},  {'5', true, false, true}, {'6', true, false, false},  {'7', false, false, true},
        {'8', false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        LoginData login;
        login.setFunctionGroup(c.code);
        // The code is printed as a number because the byte 0 has no visible character; '5' appears
        // as 53.
        EXPECT_EQ(login.isFunctionGroup0356(), c.g0356) << int(c.code);
        EXPECT_EQ(login.isFunctionGroup0134(), c.g0134) << int(c.code);
        EXPECT_EQ(login.isFunctionGroup0157(), c.g0157) << int(c.code);
    }
}

// The shared record is copied by workers while the GUI thread changes it:
// every copy is one whole state of the record, never a mix of two.
TEST(LoginData, ACopyIsWholeWhileAnotherThreadChangesTheRecord) {
    // The two states differ in every checked field. Session ids of 300 and 700 characters expose a
    // torn text, and only the first state has a nickname, so one left over in the second state is
    // noticed.
    LoginData first;
    first.setSessionId(std::string(300, 'A').c_str());
    first.setAccountId("account-a");
    first.setNickname("一番目の利用者");
    first.setPlan('1');
    LoginData second;
    second.setSessionId(std::string(700, 'B').c_str());
    second.setAccountId("account-b");
    second.setPlan('2');
    LoginData shared;
    shared.copy(&first);

    // Whichever loop finishes first sets this flag and ends the other, and both loops are also
    // bounded by their own count.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000 && !done.load(); ++i) {
            // The record cycles through second, first and cleared: i = 0 copies second, 1 copies
            // first, 2 clears, 3 copies second again.
            if (i % 3 == 2) {
                shared.clear();
            } else {
                shared.copy(i % 3 == 0 ? &second : &first);
            }
        }
        done.store(true);
    });
    int mixed = 0;
    for (int i = 0; i < 20000 && !done.load(); ++i) {
        LoginData copy;
        copy.copy(&shared);
        // Null becomes an empty string here, since building a std::string from a null pointer is
        // undefined. The local copy belongs to this thread alone, so its getters can be read
        // without regard to the writer.
        const std::string session = copy.getSessionId() != nullptr ? copy.getSessionId() : "";
        const std::string account = copy.getAccountId() != nullptr ? copy.getAccountId() : "";
        // Accepts exactly the three states the writer produces. An 'A' session together with
        // "account-b", for example, matches none of them and counts as mixed.
        const bool whole = (session == std::string(300, 'A') && account == "account-a" && copy.getPlan() == '1' &&
                            copy.getNickname() != nullptr) ||
                           (session == std::string(700, 'B') && account == "account-b" && copy.getPlan() == '2' &&
                            copy.getNickname() == nullptr) ||
                           (session.empty() && account.empty() && copy.getPlan() == 0);
        if (!whole) ++mixed;
    }
    done.store(true);
    // The writer uses locals of this test by reference and a joinable std::thread must not be
    // destroyed, so the join has to come before the scope ends. For the same reason nothing
    // between start and join may return early, which an ASSERT would do.
    writer.join();
    EXPECT_EQ(mixed, 0);
}

TEST(ImageAuthData, CopyReplacesBothTexts) {
    ImageAuthData source;
    source.setImageId("img");
    ImageAuthData target;
    target.setImageId("old");
    // Only the target has a captcha, so the copy must reset it to null and not merely carry over
    // what the source holds.
    target.setCaptcha("https://example.invalid/c.png");
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_STREQ(target.getImageId(), "img");
    EXPECT_EQ(target.getCaptcha(), nullptr);
    EXPECT_EQ(target.copy(nullptr), 9005);
}

TEST(TerminalRecords, CopyAndClear) {
    TerminalData terminal;
    terminal.setTerminalId("t1");
    terminal.setTerminalName("端末");
    terminal.setLoginId("u");
    TerminalData terminalCopy;
    ASSERT_EQ(terminalCopy.copy(&terminal), 0);
    EXPECT_STREQ(terminalCopy.getTerminalName(), "端末");
    EXPECT_STREQ(terminalCopy.getLoginId(), "u");
    // Unlike the login texts, these are empty strings after clear, never null.
    terminalCopy.clear();
    EXPECT_STREQ(terminalCopy.getTerminalId(), "");

    TerminalAuthData auth;
    auth.setAccountId("acc");
    auth.setTerminalAuthId("secret-id");
    TerminalAuthData authCopy;
    ASSERT_EQ(authCopy.copy(&auth), 0);
    EXPECT_STREQ(authCopy.getAccountId(), "acc");
    EXPECT_STREQ(authCopy.getTerminalAuthId(), "secret-id");
    // The argument starts inside the record's current value: skipping the 7 characters of
    // "secret-" leaves "id". The setter must cope with a source that overlaps what it replaces.
    authCopy.setTerminalAuthId(authCopy.getTerminalAuthId() + 7);
    EXPECT_STREQ(authCopy.getTerminalAuthId(), "id");
    authCopy.setTerminalAuthId(nullptr);
    EXPECT_STREQ(authCopy.getTerminalAuthId(), "");
    authCopy.clear();
    EXPECT_STREQ(authCopy.getAccountId(), "");
    EXPECT_EQ(authCopy.copy(nullptr), 9005);
}

TEST(TerminalList, OutOfMemoryLineNamesTheOperationWithErrno) {
    test::resetLog();
    TerminalList list;
    TerminalData terminal;
    // Arms one failure, which the next add uses up, so the call reports 9004 instead of storing
    // the terminal.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(list.addTerminalData(&terminal, '1'), 9004);
    const auto lines = test::logBodies();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 looks only at the start of the line, so a result of 0 means "starts
    // with".
    EXPECT_EQ(lines[0].rfind("addTerminalData\t", 0), 0u) << lines[0];
    // On Linux errno 12 is ENOMEM.
    EXPECT_NE(lines[0].find("\terrno:12"), std::string::npos) << lines[0];
}

TEST(ClientData, SystemValuesAreHeaderSafe) {
    test::TempDir dir;
    // The values carry characters that could break a header line. From ID the semicolon, the
    // parenthesis and the carriage return are dropped, giving "debian". VERSION_ID ends at its
    // line feed, so "12 (x)" shrinks to "12x" and the X-Bad text stays out.
    test::writeWholeFile(dir.file("os-release"),
                         "NAME=\"Some OS\"\n"
                         "ID=\"deb;ian)\r\"\n"
                         "VERSION_ID='12 (x)\r\nX-Bad: 1'\n");
    ClientData data;
    data.setScreenWidth(1440);
    ASSERT_EQ(loadSystemClientData(&data, dir.file("os-release").c_str()), 0);
    EXPECT_STREQ(data.getClientVersion(), "4.0.3.0");
    // The name is taken from ID, not from NAME, which would have given "Some OS".
    EXPECT_STREQ(data.getOsName(), "debian");
    EXPECT_STREQ(data.getOsVersion(), "12x");
    EXPECT_EQ(data.getScreenWidth(), 1440u);  // left alone

    // Without an os-release file the kernel's name and release are used.
    ClientData fallback;
    ASSERT_EQ(loadSystemClientData(&fallback, dir.file("missing").c_str()), 0);
    // These values depend on the machine running the test, so only their presence can be checked.
    EXPECT_STRNE(fallback.getOsName(), "");
    EXPECT_STRNE(fallback.getOsVersion(), "");
    EXPECT_EQ(loadSystemClientData(nullptr), 9005);

    ClientData copy;
    ASSERT_EQ(copy.copy(&data), 0);
    EXPECT_STREQ(copy.getOsName(), "debian");
    EXPECT_EQ(copy.getScreenWidth(), 1440u);
    EXPECT_EQ(copy.getScreenHeight(), 0u);
}

}  // namespace
}  // namespace tenmori
