/*
 * Tests the connect settings record in memory, without loading or saving. It covers the defaults,
 * the cutting of proxy texts to their byte widths, the list of terminal ids by account and its use
 * from several threads. The terminal id calls without an account argument work on the entry of the
 * current account, so setAccountId decides what they see. An account without an entry gives no
 * value, which is different from an entry with an empty id.
 */
#include "storage/ConnectSettings.h"

#include "core/TerminalAuthData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tenmori {
namespace {

TEST(ConnectSettingsRecord, Defaults) {
    ConnectSettings settings;
    EXPECT_EQ(settings.getProxyMode(), '2');
    EXPECT_EQ(settings.getAuthMode(), '2');
    EXPECT_EQ(settings.getProxyHost(), "");
    EXPECT_EQ(settings.getProxyPort(), "");
    EXPECT_EQ(settings.getProxyUser(), "");
    EXPECT_EQ(settings.getProxyPassword(), "");
    EXPECT_EQ(settings.getAccountId(), "");
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 0);
    EXPECT_FALSE(settings.getTerminalAuthId().has_value());
}

TEST(ConnectSettingsRecord, ProxyFieldsAreCutToTheirWidthOnCharacterBoundaries) {
    ConnectSettings settings;
    // Widths count bytes, not characters, and the port has four. "88あ" would need 2 + 3 = 5, so
    // the whole character is dropped and two bytes remain.
    settings.setProxyPort("80808");
    EXPECT_EQ(settings.getProxyPort(), "8080");
    settings.setProxyPort("8あ");  // 1 + 3 bytes fits exactly
    EXPECT_EQ(settings.getProxyPort(), "8あ");
    settings.setProxyPort("88あ");  // the character would cross the width
    EXPECT_EQ(settings.getProxyPort(), "88");

    // One byte short of the width, followed by a two-byte character: only half of it would fit, so
    // the host ends one byte below the limit and stays valid UTF-8.
    std::string host(ConnectSettings::kProxyTextBytes - 1, 'h');
    settings.setProxyHost((host + "é").c_str());
    EXPECT_EQ(settings.getProxyHost(), host);
    settings.setProxyUser(std::string(5000, 'u').c_str());
    EXPECT_EQ(settings.getProxyUser().size(), ConnectSettings::kProxyTextBytes);

    settings.setProxyPassword("secret");
    settings.setProxyPassword(nullptr);
    EXPECT_EQ(settings.getProxyPassword(), "");
    settings.setProxyHost(nullptr);
    EXPECT_EQ(settings.getProxyHost(), "");
}

TEST(ConnectSettingsRecord, AuthModeValidity) {
    for (char mode : std::string("12345")) EXPECT_TRUE(ConnectSettings::isValidAuthMode(mode));
    // The length 4 is given because the byte 0 at the end is one of the tested values and would
    // otherwise end the string early. '0' and '6' are the neighbours of the valid range.
    for (char mode : std::string("06a\0", 4)) EXPECT_FALSE(ConnectSettings::isValidAuthMode(mode));
}

TEST(ConnectSettingsRecord, TerminalIdFollowsTheCurrentAccount) {
    ConnectSettings settings;
    EXPECT_EQ(settings.setTerminalAuthId("T0"), 9003);  // no account yet
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 0);

    settings.setAccountId("acc-1");
    EXPECT_FALSE(settings.getTerminalAuthId().has_value());
    // An empty id for an account without entry adds an entry with "".
    ASSERT_EQ(settings.setTerminalAuthId(""), 0);
    ASSERT_TRUE(settings.getTerminalAuthId().has_value());
    EXPECT_EQ(*settings.getTerminalAuthId(), "");
    ASSERT_EQ(settings.setTerminalAuthId("T1"), 0);
    EXPECT_EQ(*settings.getTerminalAuthId(), "T1");
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 1);

    settings.setAccountId("acc-2");
    EXPECT_FALSE(settings.getTerminalAuthId().has_value());
    ASSERT_EQ(settings.setTerminalAuthId("T2"), 0);

    // Both entries stay, in the order they were added.
    ASSERT_EQ(settings.getTerminalAuthDataCount(), 2);
    std::string account, id;
    ASSERT_TRUE(settings.getTerminalAuthData(0, &account, &id));
    EXPECT_EQ(account, "acc-1");
    EXPECT_EQ(id, "T1");
    ASSERT_TRUE(settings.getTerminalAuthData(1, &account, &id));
    EXPECT_EQ(account, "acc-2");
    EXPECT_EQ(id, "T2");
    EXPECT_FALSE(settings.getTerminalAuthData(2, &account, &id));
    EXPECT_FALSE(settings.getTerminalAuthData(-1, &account, &id));
    EXPECT_EQ(settings.searchTerminalAuthData("acc-2"), 1);
    // Only a whole account id matches; "acc" is just the start of the two stored ones.
    EXPECT_EQ(settings.searchTerminalAuthData("acc"), -1);
    EXPECT_EQ(settings.searchTerminalAuthData(nullptr), -1);

    // Clearing after 1132 keeps the entry with an empty id.
    settings.setAccountId("acc-1");
    // A null id clears the text but leaves the entry, so the count stays at 2 and the order does
    // not change.
    ASSERT_EQ(settings.setTerminalAuthId(nullptr), 0);
    EXPECT_EQ(*settings.getTerminalAuthId(), "");
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 2);

    // Without an account id there is no current entry and no setting.
    settings.setAccountId("");
    EXPECT_FALSE(settings.getTerminalAuthId().has_value());
    EXPECT_EQ(settings.setTerminalAuthId("T3"), 9003);
    settings.setAccountId(nullptr);
    EXPECT_EQ(settings.getAccountId(), "");
}

TEST(ConnectSettingsRecord, OneEntryPerAccount) {
    ConnectSettings settings;
    EXPECT_EQ(settings.addTerminalAuthData(nullptr, "x"), 9005);
    EXPECT_EQ(settings.addTerminalAuthData(static_cast<const TerminalAuthData*>(nullptr)), 9005);
    TerminalAuthData record;
    record.setAccountId("rec");
    record.setTerminalAuthId("RID");
    ASSERT_EQ(settings.addTerminalAuthData(&record), 0);
    ASSERT_EQ(settings.addTerminalAuthData("acc", "first"), 0);
    // Adding an account a second time succeeds and changes nothing: "first" stays, and the three
    // entries are "rec", "acc" and "other". To replace an id, setTerminalAuthId is the call.
    ASSERT_EQ(settings.addTerminalAuthData("acc", "second"), 0);
    ASSERT_EQ(settings.addTerminalAuthData("other", nullptr), 0);
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 3);
    settings.setAccountId("acc");
    EXPECT_EQ(*settings.getTerminalAuthId(), "first");
    TerminalAuthData out;
    ASSERT_EQ(settings.getTerminalAuthData(0, &out), 0);
    EXPECT_STREQ(out.getAccountId(), "rec");
    EXPECT_STREQ(out.getTerminalAuthId(), "RID");
    EXPECT_EQ(settings.getTerminalAuthData(3, &out), 9005);
}

// Request threads read while others log in, register and clear ids: every
// read gives a whole value written by someone, never a torn one.
TEST(ConnectSettingsRecord, ReadersSeeWholeValuesWhileWritersChangeThem) {
    ConnectSettings settings;
    settings.setAccountId("acc-0");
    // The two values differ in both letter and length, so a mix of them, or one cut short, equals
    // neither.
    const std::string idA(200, 'a');
    const std::string idB(300, 'b');
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                auto id = settings.getTerminalAuthId();
                // No value and an empty one are both legal here: a reader may come between the
                // change of account and the first id for it, or just after a clearing. Failures
                // are counted and checked once after the threads have ended.
                if (id && !id->empty() && *id != idA && *id != idB) ++bad;
                std::string account = settings.getAccountId();
                if (!account.empty() && account.rfind("acc-", 0) != 0) ++bad;
                std::string host = settings.getProxyHost();
                if (!host.empty() && host != idA && host != idB) ++bad;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        settings.setAccountId(("acc-" + std::to_string(i % 7)).c_str());
        settings.setTerminalAuthId(i % 2 ? idA.c_str() : idB.c_str());
        settings.setProxyHost(i % 3 ? idA.c_str() : idB.c_str());
        if (i % 11 == 0) settings.setTerminalAuthId("");
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    // The accounts run from "acc-0" to "acc-6", i % 7, and clearing an id keeps its entry, so 2000
    // rounds leave seven.
    EXPECT_EQ(settings.getTerminalAuthDataCount(), 7);
}

}  // namespace
}  // namespace tenmori
