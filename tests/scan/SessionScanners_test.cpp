/*
 * Checks the scanners that read session replies: login, user information, agreement, e-mail,
 * captcha, terminal registration and the terminal list. Login records are flattened into a map of
 * strings, so a case lists only the fields it is about. Many tests fill a record before the scan,
 * because the scanners differ in what they overwrite, empty or leave alone. Some elements are
 * found anywhere in a body, others only after another element, and the cases change order and
 * content to pin that down. A refused reply gives 9003 and a null argument 9005.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/ImageAuthData.h"
#include "core/LoginData.h"
#include "core/TerminalData.h"
#include "core/TerminalList.h"
#include "scan/SessionScanners.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

using Fields = std::map<std::string, std::string>;

// The zero character stands for an unset field and becomes an empty string. Without this branch it
// would become a string of one zero byte, which does not equal "".
std::string charText(char c) { return c == '\0' ? std::string() : std::string(1, c); }
// Getters may return null, as getAccountId does on a new LoginData, and a std::string must not be
// built from null. The marker also keeps null apart from an empty text in comparisons.
std::string str(const char* text) { return text == nullptr ? "<null>" : text; }

// The keys are the test's own short names and do not always match the elements: "edition" is fed
// by ZAR_type and "oem" by oem_enterprise_code.
Fields fieldsOf(const LoginData& d) {
    return {
        {"account_id", str(d.getAccountId())},
        {"login_id", str(d.getLoginId())},
        {"nickname", str(d.getNickname())},
        {"email", str(d.getEmail())},
        {"registration", charText(d.getRegistration())},
        {"authority", charText(d.getAuthority())},
        {"user_status", charText(d.getUserStatus())},
        {"plan", charText(d.getPlan())},
        {"edition", charText(d.getEditionType())},
        {"function_group", charText(d.getFunctionGroup())},
        {"office_license", charText(d.getOfficeLicense())},
        {"security_folder_access", charText(d.getSecurityFolderAccess())},
        {"oem", str(d.getOemEnterpriseCode())},
        {"service_identifier", str(d.getServiceIdentifier())},
        {"mynumber_auth", charText(d.getMynumberAuth())},
    };
}

// Checks only the fields a case names.
void expectFields(const Fields& actual, const Fields& expected) {
    for (const auto& [key, value] : expected) {
        // The lookup with at() throws for a key that fieldsOf does not produce, so a misspelt
        // field in a case fails instead of passing unnoticed.
        EXPECT_EQ(actual.at(key), value) << "field " << key;
    }
}

// The order matters for some elements: function_group stands after ZAR_type, oem_enterprise_code
// after security_folder_access, and service_identifier after the OEM code. Cases take this body
// and change one piece of it.
const std::string kFullLogin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><user>"
    "<account_id>A0001</account_id><login_id>taro</login_id><nickname>Taro</nickname>"
    "<email>taro@example.jp</email><registration>1</registration><authority>0</authority>"
    "<user_status>2</user_status><plan>2</plan><ZAR_type>2</ZAR_type>"
    "<function_group>3</function_group><office_license>1</office_license>"
    "<security_folder_access>1</security_folder_access>"
    "<oem_enterprise_code>OEM9</oem_enterprise_code>"
    "<service_identifier>SVC</service_identifier><mynumber_auth>1</mynumber_auth>"
    "</user></response>";

// Changes only the first match, on its own copy of the body. A text that is not found is reported,
// since the case would otherwise run on the unchanged body and test nothing.
std::string replaced(std::string body, const std::string& from, const std::string& to) {
    const size_t at = body.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) body.replace(at, from.size(), to);
    return body;
}

TEST(SessionScanners, LoginReplyCases) {
    const std::string longName(2000, 'n');
    // Ends at 2,001 bytes, or 667 characters. The limit of 1,024 bytes holds 341 whole characters,
    // which is 1,023 bytes, so one byte stays unused rather than splitting a character.
    std::string kana;
    while (kana.size() < 2000) kana += "\xE3\x81\x82";  // 3-byte characters
    struct Case {
        const char* name;
        std::string body;
        Fields expected;
    };
    // Missing ZAR_type also loses the function group, because the search for the group starts from
    // that element; security_folder_access and the OEM code work the same way for what follows
    // them. The office licence has no empty state: only "1" gives '1', and another value or no
    // element gives '0'. Entities are decoded once, so "&amp;lt;" ends as "&lt;" and not as "<".
    // Every body keeps an account id, as the scan would be refused without one.
    const std::vector<Case> cases = {
        {"full reply",
         kFullLogin,
         {{"account_id", "A0001"},
          {"login_id", "taro"},
          {"nickname", "Taro"},
          {"email", "taro@example.jp"},
          {"registration", "1"},
          {"authority", "0"},
          {"user_status", "2"},
          {"plan", "2"},
          {"edition", "2"},
          {"function_group", "3"},
          {"office_license", "1"},
          {"security_folder_access", "1"},
          {"oem", "OEM9"},
          {"service_identifier", "SVC"},
          {"mynumber_auth", "1"}}},
        {"no edition type: no function group either",
         replaced(kFullLogin, "<ZAR_type>2</ZAR_type>", ""),
         {{"edition", ""}, {"function_group", ""}, {"plan", "2"}}},
        {"no security access: no OEM code or service identifier",
         replaced(kFullLogin, "<security_folder_access>1</security_folder_access>", ""),
         {{"security_folder_access", ""}, {"oem", ""}, {"service_identifier", ""}}},
        {"function group before its anchor is not read",
         "<function_group>3</function_group><account_id>A</account_id><ZAR_type>1</ZAR_type>",
         {{"edition", "1"}, {"function_group", ""}}},
        {"service identifier is searched after the OEM code",
         "<account_id>A</account_id><security_folder_access>1</security_folder_access>"
         "<service_identifier>S</service_identifier><oem_enterprise_code>O</oem_enterprise_code>",
         {{"oem", "O"}, {"service_identifier", ""}}},
        {"office licence 2 is not a licence",
         replaced(kFullLogin, "<office_license>1", "<office_license>2"),
         {{"office_license", "0"}}},
        {"office licence missing",
         replaced(kFullLogin, "<office_license>1</office_license>", ""),
         {{"office_license", "0"}}},
        {"entities decoded",
         replaced(kFullLogin, ">Taro<", ">Tom &amp; Jerry &amp;lt;<"),
         {{"nickname", "Tom & Jerry &lt;"}}},
        {"long nickname cut to 1024 bytes",
         replaced(kFullLogin, ">Taro<", ">" + longName + "<"),
         {{"nickname", longName.substr(0, 1024)}}},
        {"cut keeps whole characters",
         replaced(kFullLogin, ">Taro<", ">" + kana + "<"),
         {{"nickname", kana.substr(0, 1023)}}},
        {"elements in any order",
         "<plan>1</plan><nickname>N</nickname><account_id>B</account_id>",
         {{"account_id", "B"}, {"plan", "1"}, {"nickname", "N"}, {"login_id", ""}, {"authority", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginData login;
        // Differs from the address in the full reply, so a value left over from before the scan is
        // visible.
        login.setEmail("stale@example.jp");
        ASSERT_EQ(parseImageAuthLoginXml(&login, c.body.c_str()), 0);
        expectFields(fieldsOf(login), c.expected);
        // Applies to the short bodies, which carry no e-mail element at all.
        if (c.body.find("<email>") == std::string::npos) {
            EXPECT_STREQ(login.getEmail(), "");  // written empty, not left stale
        }
    }
}

// The account id has to be checked before anything is stored: the reply still carries a nickname,
// and the old one must survive.
TEST(SessionScanners, ReplyWithoutAccountIdIsRefused) {
    const std::string body = replaced(kFullLogin, "<account_id>A0001</account_id>", "");
    const std::string empty = replaced(kFullLogin, "A0001", "");
    // An element that is missing and one that is present without text are refused alike.
    for (const std::string& b : {body, empty}) {
        LoginData login;
        login.setAccountId("KEEP");
        login.setNickname("Keep");
        EXPECT_EQ(parseImageAuthLoginXml(&login, b.c_str()), 9003);
        // Can use the same record because the refused login scan before it left the values
        // unchanged.
        EXPECT_EQ(parseUserInfoXml(&login, b.c_str()), 9003);
        EXPECT_STREQ(login.getAccountId(), "KEEP");
        EXPECT_STREQ(login.getNickname(), "Keep");
    }
}

TEST(SessionScanners, UserInfoKeepsWhatOnlyTheLoginSets) {
    LoginData login;
    // Fills the record first, so that the values kept by the second scan are known: function group
    // 3, OEM9 and SVC.
    ASSERT_EQ(parseImageAuthLoginXml(&login, kFullLogin.c_str()), 0);
    const std::string info =
        "<account_id>A0001</account_id><nickname>New</nickname><plan>1</plan>"
        "<ZAR_type>1</ZAR_type><function_group>9</function_group>"
        "<security_folder_access>0</security_folder_access>"
        "<oem_enterprise_code>X</oem_enterprise_code><service_identifier>Y</service_identifier>";
    ASSERT_EQ(parseUserInfoXml(&login, info.c_str()), 0);
    // The reply offers a function group of 9 and new OEM and service values, yet those three keep
    // what the login stored. The login id and registration are not in the reply and end up empty,
    // so this scan does write them: "taro" is lost.
    expectFields(fieldsOf(login), {{"nickname", "New"},
                                   {"plan", "1"},
                                   {"edition", "1"},
                                   {"security_folder_access", "0"},
                                   {"function_group", "3"},
                                   {"oem", "OEM9"},
                                   {"service_identifier", "SVC"},
                                   {"login_id", ""},
                                   {"registration", ""}});
}

TEST(SessionScanners, AgreementAndEmailReadInOrder) {
    struct Case {
        const char* name;
        int (*scanner)(LoginData*, const char*);
        std::string body;
        Fields expected;
    };
    // The nickname is found wherever it stands, and the second element is looked for after it. A
    // registration placed before the nickname is therefore missed, and its field is emptied rather
    // than left at the old '0'.
    const std::vector<Case> cases = {
        {"agreement",
         parseSetAgreementXml,
         "<nickname>N</nickname><registration>1</registration>",
         {{"nickname", "N"}, {"registration", "1"}}},
        {"registration before nickname is not read",
         parseSetAgreementXml,
         "<registration>1</registration><nickname>N</nickname>",
         {{"nickname", "N"}, {"registration", ""}}},
        {"e-mail",
         parseSetEmailXml,
         "<nickname>N</nickname><email>a&amp;b@x.jp</email>",
         {{"nickname", "N"}, {"email", "a&b@x.jp"}}},
        {"empty reply empties", parseSetEmailXml, "<response/>", {{"nickname", ""}, {"email", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginData login;
        // Old values in the fields these scans write, so emptied and untouched can be told apart.
        login.setNickname("old");
        login.setEmail("old");
        login.setRegistration('0');
        ASSERT_EQ(c.scanner(&login, c.body.c_str()), 0);
        expectFields(fieldsOf(login), c.expected);
    }
}

TEST(SessionScanners, CaptchaReply) {
    ImageAuthData auth;
    ASSERT_EQ(parseImageAuthImageIdXml(&auth, "<captcha>https://h/c?a=1&amp;b=2</captcha><image_id>IMG</image_id>"), 0);
    EXPECT_STREQ(auth.getImageId(), "IMG");
    EXPECT_STREQ(auth.getCaptcha(), "https://h/c?a=1&b=2");
    // Runs on the record filled by the first reply: elements that are missing must clear the old
    // image id and captcha to an empty text, not leave them or set null.
    ASSERT_EQ(parseImageAuthImageIdXml(&auth, "<x/>"), 0);
    EXPECT_STREQ(auth.getImageId(), "");
    EXPECT_STREQ(auth.getCaptcha(), "");
}

TEST(SessionScanners, TerminalRegistration) {
    ConnectSettings settings;
    // The terminal id is stored for the current account, so an account has to be set before the
    // scan.
    settings.setAccountId("A1");
    ASSERT_EQ(parseAuthTerminalXml(&settings, "<terminal_auth_id>T-1</terminal_auth_id>"), 0);
    // The fallback "?" makes a missing id show up as a plain mismatch, with no access to an empty
    // optional.
    EXPECT_EQ(settings.getTerminalAuthId().value_or("?"), "T-1");

    // A reply without an id keeps the registration and is not success.
    EXPECT_EQ(parseAuthTerminalXml(&settings, "<result>ok</result>"), 9003);
    // An element without text is treated like a missing one: the reply is refused, and T-1 from
    // the first call stays.
    EXPECT_EQ(parseAuthTerminalXml(&settings, "<terminal_auth_id></terminal_auth_id>"), 9003);
    EXPECT_EQ(settings.getTerminalAuthId().value_or("?"), "T-1");

    // No current account: the store's refusal is reported.
    ConnectSettings noAccount;
    // The reply itself is well formed here, so the 9003 comes from storing the id, not from
    // reading it.
    EXPECT_EQ(parseAuthTerminalXml(&noAccount, "<terminal_auth_id>T</terminal_auth_id>"), 9003);
    EXPECT_FALSE(noAccount.getTerminalAuthId().has_value());
}

TEST(SessionScanners, TerminalListCases) {
    // The total of 5 differs from the count of 2 on purpose of contrast: the number of records
    // must follow count, not total.
    const std::string two =
        "<terminals count=\"2\" total=\"5\">"
        "<terminal><terminal_id>t1</terminal_id><terminal_name>Mac &amp; 1</terminal_name>"
        "<login_id>u1</login_id></terminal>"
        "<terminal><terminal_id>t2</terminal_id><terminal_name>Mac 2</terminal_name>"
        "<login_id>u2</login_id></terminal></terminals>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected;  // id|name|login per terminal
    };
    // The count sets how many records are made: 1 gives only the first terminal, and 3 adds a
    // record with empty fields, written "||". Zero and negative counts give none. The count is
    // recognised only with the total attribute after it; without that, the list stays empty
    // although both terminals are in the body.
    const std::vector<Case> cases = {
        {"two terminals", two, {"t1|Mac & 1|u1", "t2|Mac 2|u2"}},
        {"count smaller than the items", replaced(two, "\"2\"", "\"1\""), {"t1|Mac & 1|u1"}},
        {"count larger than the items", replaced(two, "\"2\"", "\"3\""), {"t1|Mac & 1|u1", "t2|Mac 2|u2", "||"}},
        {"count 0", replaced(two, "\"2\"", "\"0\""), {}},
        {"negative count", replaced(two, "\"2\"", "\"-4\""), {}},
        {"no total attribute: no count", replaced(two, "\" total=\"5\"", "\""), {}},
        {"no list element", "<response/>", {}},
        {"huge count bounded by the body", replaced(two, "\"2\"", "\"2000000000\""), {"t1|Mac & 1|u1", "t2|Mac 2|u2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalList list;
        ASSERT_EQ(parseTerminalListXml(&list, c.body.c_str()), 0);
        if (std::string(c.name) == "huge count bounded by the body") {
            // A count taken from the reply must not drive the number of records without limit.
            // This body is 276 bytes long, so at most 276 / 20 = 13 records are accepted instead
            // of 2,000,000,000.
            EXPECT_LE(list.getCount(), static_cast<int64_t>(c.body.size() / 20));
            // Has to stop the test when it fails, since the next check reads the record at index
            // 1.
            ASSERT_GE(list.getCount(), 2);
            EXPECT_STREQ(list.getTerminalData(1)->getTerminalId(), "t2");
            // The bound leaves the exact number of records open, so the comparison with the
            // expected list below is skipped for this case.
            continue;
        }
        ASSERT_EQ(list.getCount(), static_cast<int64_t>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const TerminalData* t = list.getTerminalData(static_cast<int64_t>(i));
            // Starting with a std::string makes each + join texts; two plain character pointers
            // could not be added.
            EXPECT_EQ(std::string(t->getTerminalId()) + "|" + t->getTerminalName() + "|" + t->getLoginId(),
                      c.expected[i]);
        }
    }
}

TEST(SessionScanners, NullArgumentsAreRefused) {
    LoginData login;
    ImageAuthData auth;
    ConnectSettings settings;
    TerminalList terminals;
    // The full login reply stands in wherever a body is needed, so the null record is the only
    // reason for a refusal.
    const char* body = kFullLogin.c_str();
    EXPECT_EQ(parseImageAuthLoginXml(nullptr, body), 9005);
    EXPECT_EQ(parseImageAuthLoginXml(&login, nullptr), 9005);
    EXPECT_EQ(parseUserInfoXml(nullptr, body), 9005);
    EXPECT_EQ(parseImageAuthImageIdXml(&auth, nullptr), 9005);
    EXPECT_EQ(parseSetAgreementXml(&login, nullptr), 9005);
    EXPECT_EQ(parseSetEmailXml(nullptr, body), 9005);
    EXPECT_EQ(parseAuthTerminalXml(&settings, nullptr), 9005);
    EXPECT_EQ(parseTerminalListXml(nullptr, body), 9005);
    // Still null as in a new record, which shows that the refused calls on it stored no account
    // id.
    EXPECT_EQ(login.getAccountId(), nullptr);
}

}  // namespace
}  // namespace tenmori
