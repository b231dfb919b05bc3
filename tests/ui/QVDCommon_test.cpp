/*
 * Checks QVDCommon's message boxes, date texts, escaping, client paths and backup source rules,
 * mostly with tables of inputs and expected results. The box tests share a fixture that puts a
 * recording prompter where the boxes would appear and a recording hook where the application would
 * be told of a changed authority. An answer is queued before the question that uses it, and the
 * recorded prompts are read afterwards. The path tests build their items, login and lists by hand,
 * and the backup tests fix HOME first because the result depends on it.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <atomic>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "platform/ui/Prompter.h"
#include "storage/BackupSettings.h"
#include "ui/QVDCommon.h"

using namespace tenmori;

namespace {

// Keeps each authority it is given, in order, so a test can check both the value and how often it
// was set.
class RecordingAppDelegate : public QVDAppDelegateHook {
public:
    void setMyNumberAuth(char authority) override { calls.push_back(authority); }
    std::vector<char> calls;
};

// A recording prompter and application hook installed for each test.
class CommonTest : public ::testing::Test {
protected:
    // The hook is shared by the whole process. The one found here is kept and put back in
    // TearDown, because `delegate` ends with the test and must not stay registered after it.
    void SetUp() override { previousDelegate_ = QVDCommon::setAppDelegate(&delegate); }
    void TearDown() override { QVDCommon::setAppDelegate(previousDelegate_); }

    RecordingPrompter prompter;
    // Declared after `prompter` on purpose: members are destroyed in reverse order, so the
    // installation ends before the prompter it refers to.
    ScopedPrompter installed{prompter};
    RecordingAppDelegate delegate;

private:
    QVDAppDelegateHook* previousDelegate_ = nullptr;
};

// The expected text is read from the message table, so these checks hold whatever the wording of a
// message is.
QString errorText(int code) { return QString::fromUtf8(getErrorMessage(code)); }

// ---- message boxes ----------------------------------------------------------

TEST_F(CommonTest, DisplayErrorShowsTheCodesTextAndNothingForZeroOrUnknownCodes) {
    struct Case {
        int code;
        bool shown;
    };
    const Case cases[] = {{0, false}, {987654, false}, {1202, true}, {9006, true}, {1015, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Emptied for each row, so that the count is 0 or 1 for this code alone.
        prompter.clear();
        QVDCommon::displayError(c.code);
        ASSERT_EQ(prompter.count(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(prompter.last().kind, PromptKind::Error);
            EXPECT_EQ(prompter.last().code, c.code);
            EXPECT_EQ(prompter.last().text, errorText(c.code));
        }
    }
    // None of the codes above touches the authority; the next test has one that does.
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(CommonTest, NoAuthorityErrorWithdrawsTheMyNumberAuthorityAfterTheBox) {
    // A start value that no real count here gives: if the callback never ran, 99 would remain and
    // the check for 0 would fail.
    size_t callsWhileOpen = 99;
    prompter.setOnPrompt([&](const RecordedPrompt&) { callsWhileOpen = delegate.calls.size(); });
    QVDCommon::displayError(3219);
    EXPECT_EQ(callsWhileOpen, 0u);  // the box comes first
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("この機能を利用できる権限がありません。(MEPCP002)"));
    // One call with '0', made after the box: the callback still saw an empty list while the box
    // was up.
    EXPECT_EQ(delegate.calls, (std::vector<char>{'0'}));

    // Without a registered application nothing else happens.
    QVDCommon::setAppDelegate(nullptr);
    QVDCommon::displayError(3219);
    EXPECT_EQ(prompter.count(), 2);
    // The second box was shown, but the count stays at the one call from before the hook was taken
    // away.
    EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(CommonTest, DisplayInformationShowsInformationTextsOnly) {
    QVDCommon::displayInformation(0);
    QVDCommon::displayInformation(987654);
    EXPECT_EQ(prompter.count(), 0);
    // Find a code that has an information text.
    int code = 0;
    // Stops at the first code with an information text, since `code` is then no longer 0. The test
    // thus depends on no particular code, only on there being one below 10000.
    for (int candidate = 1; candidate < 10000 && code == 0; ++candidate) {
        if (*getInfoMessage(candidate) != '\0') {
            code = candidate;
        }
    }
    ASSERT_NE(code, 0);
    QVDCommon::displayInformation(code);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().kind, PromptKind::Information);
    EXPECT_EQ(prompter.last().code, code);
    EXPECT_EQ(prompter.last().text, QString::fromUtf8(getInfoMessage(code)));
}

TEST_F(CommonTest, EachBoxHasItsKindAndTheTextLiterallyAndQuestionsReturnTheAnswer) {
    // Format placeholders, a percent sign and markup together: each must reach the box as written,
    // neither filled in nor changed.
    const QString text = QStringLiteral("%s %d <b>100%</b>");
    QVDCommon::displayErrorMessage(text);
    QVDCommon::displayInfo(text);
    QVDCommon::displayWarning(text);
    // Queued just before each question. The three boxes above only inform and return no answer.
    prompter.answerNext(true);
    EXPECT_TRUE(QVDCommon::displayWarningConfirm(text));
    prompter.answerNext(false);
    EXPECT_FALSE(QVDCommon::displayWarningConfirm(text));
    prompter.answerNext(true);
    EXPECT_TRUE(QVDCommon::displayConfirm(text));
    prompter.answerNext(false);
    EXPECT_FALSE(QVDCommon::displayConfirm(text));
    // The question about interrupting running work is the same warning question.
    prompter.answerNext(true);
    EXPECT_TRUE(QVDCommon::displayWarningConfirm2(text));
    prompter.answerNext(false);
    EXPECT_FALSE(QVDCommon::displayWarningConfirm2(text));

    // In the order of the calls: three plain boxes, then three questions asked twice, once for
    // each answer, which makes nine.
    const PromptKind expected[] = {PromptKind::Error,          PromptKind::Information,    PromptKind::Warning,
                                   PromptKind::WarningConfirm, PromptKind::WarningConfirm, PromptKind::Confirm,
                                   PromptKind::Confirm,        PromptKind::WarningConfirm, PromptKind::WarningConfirm};
    ASSERT_EQ(prompter.count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompter.prompts()[i].kind, expected[i]);
        // These boxes are given a text and no message code, which is recorded as 0.
        EXPECT_EQ(prompter.prompts()[i].code, 0);
        EXPECT_EQ(prompter.prompts()[i].text, text);
    }
}

TEST_F(CommonTest, TheDialogQuestionCarriesItsTitleButtonsAndCheckBox) {
    // The first value is the answer to the question, the second the state of the check box.
    prompter.answerNext(true, true);
    bool checked = false;
    EXPECT_TRUE(QVDCommon::displayInfo2(QStringLiteral("お知らせ"), &checked));
    EXPECT_TRUE(checked);
    const RecordedPrompt info = prompter.last();
    EXPECT_EQ(info.kind, PromptKind::InformationCheckDialog);
    EXPECT_EQ(info.dialog.title, QStringLiteral("インフォメーション"));
    EXPECT_EQ(info.dialog.message, QStringLiteral("お知らせ"));
    EXPECT_EQ(info.dialog.checkboxText, QStringLiteral("次回以降表示しない"));
    EXPECT_EQ(info.dialog.noText, QStringLiteral("キャンセル"));
    EXPECT_EQ(info.dialog.yesText, QStringLiteral("OK"));

    // `checked` is still true from the first question, so the false below shows that the call
    // writes the state in both cases and not only when the box is ticked.
    prompter.answerNext(false, false);
    EXPECT_FALSE(QVDCommon::displayInfo2(QStringLiteral("x"), &checked));
    EXPECT_FALSE(checked);
}

TEST_F(CommonTest, ErrorListPutsABulletListWhereTheMainTextHasItsPlaceholder) {
    struct Case {
        const char* name;
        int code;
        std::vector<int> list;
        QString expected;
    };
    // The part of message 1213 before its placeholder. The list goes between this and the closing
    // (MEPCJ034), so an empty list leaves the two directly joined.
    const QString copyFailed = QStringLiteral("フォルダ・ファイルのコピーに失敗しました。\n");
    // Each listed code becomes a "・", its text without the tag, and a line feed. For {1202, 0}
    // that is one line, because 0 adds none; for {1064, 1018} it is two, in the order of the list.
    // An unknown code adds no line at all, not even a bullet.
    const Case cases[] = {
        // The full-width tag goes, the 0 is skipped.
        {"full-width tag",
         1213,
         {1202, 0},
         copyFailed + QStringLiteral("・ブラウザの起動に失敗しました。\n(MEPCJ034)")},
        {"empty list", 1213, {}, copyFailed + QStringLiteral("(MEPCJ034)")},
        // Half-width tag removed, inner line feed removed, its own "%s" kept.
        {"half-width tag and line feeds",
         1213,
         {1064, 1018},
         copyFailed + QStringLiteral("・ログファイルを出力します。よろしいですか？出力元：（%s）\n"
                                     "・当フォルダは既にバックアップ設定されています。\n(MEPCJ034)")},
        {"unknown listed code", 1213, {987654}, copyFailed + QStringLiteral("(MEPCJ034)")},
        // A main text without a placeholder shows without the list.
        {"no placeholder", 1202, {1018}, errorText(1202)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        QVDCommon::displayErrorList(c.code, c.list);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().kind, PromptKind::Error);
        // The box carries the main code; the listed ones appear only in the text.
        EXPECT_EQ(prompter.last().code, c.code);
        EXPECT_EQ(prompter.last().text, c.expected);
    }
}

TEST_F(CommonTest, BoxesAskedFromAWorkerAreShownOnTheGuiThread) {
    std::atomic<bool> done{false};
    bool onGuiThread = false;
    // Overwritten at every prompt, so at the end it tells of the last box, the question.
    prompter.setOnPrompt([&](const RecordedPrompt&) { onGuiThread = QThread::currentThread() == qApp->thread(); });
    // Meant for the question: the error box that comes before it takes no answer.
    prompter.answerNext(true);
    std::atomic<bool> answer{false};
    QThread* worker = QThread::create([&] {
        QVDCommon::displayError(1202);
        answer = QVDCommon::displayConfirm(QStringLiteral("q"));
        // Set last, so once it is true both calls have returned and `answer` has its value.
        done = true;
    });
    worker->start();
    // The GUI thread has to keep handling events here. The worker waits for its question to be
    // answered on this thread, so calling `wait()` straight away would leave both threads waiting
    // for each other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    // A QThread must have finished before it is deleted; `done` only says that the worker's
    // function is about to end.
    worker->wait();
    delete worker;
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(answer.load());
    // Both boxes arrived, in the order the worker asked for them; the question has no code.
    EXPECT_EQ(prompter.codes(), (std::vector<int>{1202, 0}));
}

// ---- date-time texts, escaping, small helpers -------------------------------

TEST(CommonTexts, DatetimeTextsInTheFourModes) {
    // The first digit of `mode` picks the style, 1 for slashes and colons, 2 for 年月日 and 時分秒. The
    // second picks the length, 1 with seconds, 2 without. `extra` is put at the end as it is.
    // Twelve digits are therefore enough for "22" but not for "21".
    struct Case {
        QString text;
        const char* mode;
        QString extra;
        QString expected;  // null: null
    };
    const QString t = QStringLiteral("20240305143000");
    const Case cases[] = {
        {t, "11", QString(), QStringLiteral("2024/03/05 14:30:00")},
        {t, "12", QString(), QStringLiteral("2024/03/05 14:30")},
        {t, "21", QString(), QStringLiteral("2024年03月05日 14時30分00秒")},
        {t, "22", QStringLiteral(" 時点"), QStringLiteral("2024年03月05日 14時30分 時点")},
        {t, "11", QStringLiteral("!"), QStringLiteral("2024/03/05 14:30:00!")},
        {QStringLiteral("20240229000000"), "12", QString(), QStringLiteral("2024/02/29 00:00")},
        {t, "13", QString(), QString()},
        {t, "", QString(), QString()},
        {QString(), "11", QString(), QString()},
        // Too short for the mode: no text rather than a guess.
        {QStringLiteral("2024030514"), "11", QString(), QString()},
        {QStringLiteral("202403051430"), "22", QString(), QStringLiteral("2024年03月05日 14時30分")},
        {QStringLiteral("202403051430"), "21", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " mode " + c.mode);
        const QString result = QVDCommon::convDatetimeToDatetimestr(c.text, QString::fromUtf8(c.mode), c.extra);
        // Checked on its own because QString compares a null text equal to an empty one, so the
        // next line alone would accept either.
        EXPECT_EQ(result.isNull(), c.expected.isNull());
        EXPECT_EQ(result, c.expected);
    }
}

TEST(CommonTexts, DateTextsInTheirTwoModes) {
    const QString t = QStringLiteral("20240305143000");
    EXPECT_EQ(QVDCommon::convDatetimeToDatestr(t, QStringLiteral("11")), QStringLiteral("2024/03/05"));
    EXPECT_EQ(QVDCommon::convDatetimeToDatestr(t, QStringLiteral("21"), QStringLiteral("まで")),
              QStringLiteral("2024年03月05日まで"));
    // "12" is a mode for date-times only; a date has no seconds to leave out, so here it gives
    // null.
    EXPECT_TRUE(QVDCommon::convDatetimeToDatestr(t, QStringLiteral("12")).isNull());
    EXPECT_TRUE(QVDCommon::convDatetimeToDatestr(QString(), QStringLiteral("11")).isNull());
}

// Were the ampersand replaced after the others, "<" would first become "&lt;" and then "&amp;lt;".
// The row "a&b<c>" would show this, as its "<" must come out as a plain "&lt;". Text that already
// looks escaped is escaped again, so "&lt;" gives "&amp;lt;".
TEST(CommonTexts, EscapingReplacesEveryAmpersandFirst) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("a&b<c>"), QStringLiteral("a&amp;b&lt;c&gt;")},
        {QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
        {QStringLiteral("it's \"x\""), QStringLiteral("it&#039;s &quot;x&quot;")},
        {QStringLiteral("日本語"), QStringLiteral("日本語")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVDCommon::convEscapeStr(c.in), c.out);
    }
    // Null stays null and empty stays empty, a difference the comparisons in the loop cannot show.
    EXPECT_TRUE(QVDCommon::convEscapeStr(QString()).isNull());
    EXPECT_FALSE(QVDCommon::convEscapeStr(QStringLiteral("")).isNull());
}

TEST(CommonTexts, UniqueStringsAreUpperCaseUuidsAndBytesAreUtf8) {
    // Capital letters only and no braces around the id, both of which QUuid's own default text
    // would have otherwise.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = QVDCommon::getUniqString();
    const QString second = QVDCommon::getUniqString();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(QVDCommon::stringToCharstr(QStringLiteral("てんもり")), QByteArray("てんもり"));
}

// ---- client paths of the security area ---------------------------------------

struct PathCase {
    const char* name;
    const char* path;
    // Runs beside `path`, one id for each folder or file name, so both have to be shortened by the
    // same number of parts.
    const char* idPath;
    // Compared with the login's account, A1, to decide whether the item is the user's own.
    const char* itemAccount;
    // The owner's login id as the item knows it; when it is empty for another's item, the lists
    // are searched by account.
    const char* itemLoginId;
    bool virtualAuto;
    // '0' is the administrator and '1' an ordinary user, which changes the form of automatic
    // backup paths.
    char authority;  // of the login
    const char* expectedPath;
    const char* expectedIdPath;
};

// A manual path loses its first two parts to the virtual root and gets the owner's login id behind
// the folder name. In the first row "//11/22/33/44" becomes "//virtualManualbackupfolder/33/44".
// For automatic backups one part of the name is replaced: an administrator gets an owner folder
// put in and the virtual root before the whole id path, while a user gets neither. A manual path
// without an owner folder, and one outside the security area, come back unchanged.
TEST(ClientPath, SecurityAreaItemsAppearBelowTheVirtualRoots) {
    const PathCase cases[] = {
        {"admin own manual", "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/docs/a.txt", "//11/22/33/44",
         "A1", "", false, '0', "//手動バックアップ/管理者フォルダ(admin01)/docs/a.txt",
         "//virtualManualbackupfolder/33/44"},
        {"admin other's manual, login id on the item", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/x",
         "//1/2/3", "B2", "user02", false, '0', "//手動バックアップ/利用者フォルダ(user02)/x",
         "//virtualManualbackupfolder/3"},
        {"admin other's manual, login id from the list", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/x",
         "//1/2/3", "C3", "", false, '0', "//手動バックアップ/利用者フォルダ(listed03)/x",
         "//virtualManualbackupfolder/3"},
        {"admin other's manual, nobody known", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/x",
         "//1/2/3", "D4", "", false, '0', "//手動バックアップ/利用者フォルダ()/x", "//virtualManualbackupfolder/3"},
        {"user own manual", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/y", "//7/8/9/10", "A1", "",
         false, '1', "//手動バックアップ/利用者フォルダ(admin01)/y", "//virtualManualbackupfolder/9/10"},
        {"user other's manual in the administrator's folder",
         "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/z", "//7/8/9", "B2", "boss", false, '1',
         "//手動バックアップ/管理者フォルダ(boss)/z", "//virtualManualbackupfolder/9"},
        {"user other's manual in a user folder", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/z",
         "//7/8/9", "B2", "peer", false, '1', "//手動バックアップ/利用者フォルダ(peer)/z",
         "//virtualManualbackupfolder/9"},
        {"user other's manual, short path", "//セキュリティフォルダ/【手動バックアップ】", "//7/8", "B2", "peer", false,
         '1', "//セキュリティフォルダ/【手動バックアップ】", "//7/8"},
        {"user automatic", "//セキュリティフォルダ/PC1/x", "//5/6", "A1", "", false, '1', "//自動バックアップ/PC1/x",
         "//5/6"},
        {"admin own automatic", "//セキュリティフォルダ/PC1/x", "//5/6", "A1", "", false, '0',
         "//自動バックアップ/管理者フォルダ(admin01)/PC1/x", "//virtualAutobackupfolder/5/6"},
        {"admin other's automatic from the list", "//セキュリティフォルダ/PC2", "//5", "C3", "", false, '0',
         "//自動バックアップ/利用者フォルダ(auto03)/PC2", "//virtualAutobackupfolder/5"},
        {"the automatic root itself", "//自動バックアップ", "//virtualAutobackupfolder", "A1", "", true, '0',
         "//自動バックアップ", "//virtualAutobackupfolder"},
        {"outside the security area", "//マイフォルダ/a", "//1/2", "A1", "", false, '0', "//マイフォルダ/a", "//1/2"},
    };

    LoginData login;
    login.setAccountId("A1");
    login.setLoginId("admin01");
    // Both lists know account C3 but under different login ids, so "listed03" or "auto03" in a
    // result tells which list was used. D4 is in neither and gives empty brackets.
    FileList manualList;
    FileList autoList;
    FileData manualOwner;
    manualOwner.setAccountId("C3");
    manualOwner.setLoginId("listed03");
    manualList.addItem(&manualOwner);
    FileData autoOwner;
    autoOwner.setAccountId("C3");
    autoOwner.setLoginId("auto03");
    autoList.addItem(&autoOwner);

    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One login serves all rows; only its authority changes, so it has to be set before each
        // conversion.
        login.setAuthority(c.authority);
        FileData item;
        item.setFilePath(c.path);
        item.setFileIdPath(c.idPath);
        item.setAccountId(c.itemAccount);
        item.setLoginId(c.itemLoginId);
        item.setVirtualAutobackupfolder(c.virtualAuto);
        const ClientPath result = QVDCommon::convertFilePathToClientPath(&item, &login, &autoList, &manualList);
        EXPECT_EQ(result.path.toStdString(), std::string(c.expectedPath));
        EXPECT_EQ(result.idPath.toStdString(), std::string(c.expectedIdPath));
    }
    // Null arguments are no failure.
    EXPECT_TRUE(QVDCommon::convertFilePathToClientPath(nullptr, &login, nullptr, nullptr).path.isEmpty());
    // Without a login the automatic path takes the user's form, with no owner folder.
    FileData item;
    item.setFilePath("//セキュリティフォルダ/PC1");
    item.setFileIdPath("//5");
    EXPECT_EQ(QVDCommon::convertFilePathToClientPath(&item, nullptr, nullptr, nullptr).path,
              QStringLiteral("//自動バックアップ/PC1"));
}

// ---- the backup source check --------------------------------------------------

// HOME set for the test and put back afterwards.
class HomeFolder {
public:
    // The old value is read in the initialiser, before the body overwrites it. HOME belongs to the
    // whole process, so the object must live as long as the checks that depend on it.
    explicit HomeFolder(const QByteArray& home) : previous_(qgetenv("HOME")) { qputenv("HOME", home); }
    ~HomeFolder() { qputenv("HOME", previous_); }

private:
    QByteArray previous_;
};

// The codes tell the reasons apart: 1015 for system folders, paths that are empty or not absolute
// and the reserved names, 1020 for program folders, 1016 for /home itself and other users' homes,
// 1058 for hidden names and forbidden characters, 0 for a folder that may be backed up. Doubled
// and closing slashes make no difference, so "/home//alice/docs/" passes like "/home/alice/docs".
TEST(BackupSource, SystemFoldersOtherUsersHiddenNamesAndReservedNames) {
    HomeFolder home("/home/alice");
    struct Case {
        const char* path;
        // Matters here for the two folder names 管理者フォルダ and 利用者フォルダ: '2' refuses them with 1015,
        // '1' lets them pass.
        char plan;
        int expected;
    };
    const Case cases[] = {
        {"/", '1', 1015},
        {"/etc", '1', 1015},
        {"/etc/ssh", '1', 1015},
        {"/boot", '1', 1015},
        {"/dev/shm", '1', 1015},
        {"/proc", '1', 1015},
        {"/sys/kernel", '1', 1015},
        {"/run/user", '1', 1015},
        {"/var/log", '1', 1015},
        {"/usr", '1', 1020},
        {"/usr/local/share", '1', 1020},
        {"/bin", '1', 1020},
        {"/sbin", '1', 1020},
        {"/lib", '1', 1020},
        {"/lib64", '1', 1020},
        {"/opt/tool", '1', 1020},
        {"/home", '1', 1016},
        {"/home/", '1', 1016},
        {"/home/bob", '1', 1016},
        {"/home/bob/docs", '1', 1016},
        {"/home/alice2", '1', 1016},  // a sibling of the home folder, not inside it
        {"/home/alice", '1', 0},
        {"/home/alice/", '1', 0},
        {"/home/alice/docs", '1', 0},
        {"/home//alice/docs/", '1', 0},
        {"/home/alice/.ssh", '1', 1058},
        {"/home/alice/a:b", '1', 1058},
        {"/media/data/a*b", '1', 1058},
        {"/media/data/a\\b", '1', 1058},
        {"/media/data/a\"b", '1', 1058},
        {"/media/data/a|b", '1', 1058},
        {"/media/data/a?b", '1', 1058},
        {"/media/data/a<b>", '1', 1058},
        {"/media/data/管理者フォルダ", '2', 1015},
        {"/media/data/利用者フォルダ", '2', 1015},
        {"/media/data/管理者フォルダ", '1', 0},
        {"/media/data", '2', 0},
        {"/variable", '1', 0},  // whole components: not /var
        {"/usrdata", '1', 0},
        {"/srv/share", '1', 0},
        {"", '1', 1015},
        {"relative/docs", '1', 1015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " plan " + c.plan);
        // No settings are given, so the result rests on the path, the plan and HOME alone.
        EXPECT_EQ(QVDCommon::checkBackupPossible(QString::fromUtf8(c.path), nullptr, c.plan), c.expected);
    }
}

TEST(BackupSource, ConfiguredFoldersComeFirstAndCompareByWholeComponents) {
    HomeFolder home("/home/alice");
    BackupSettings settings("A1");
    // Marks the schedule as chosen; without it the folders added below would be ignored, as the
    // end of this test shows.
    settings.setBackupTimingFlg('1');
    // The second folder lies in a system area and ends in a slash. It shows that configured
    // folders are looked at before the system rules, and that "/etc/app" still counts as the same
    // folder.
    for (const char* path : {"/home/alice/docs", "/etc/app/"}) {
        BackupFolderData folder;
        folder.setFolderPath(path);
        ASSERT_EQ(settings.addBackupFolderData(&folder), 0);
    }
    struct Case {
        const char* path;
        int expected;
    };
    // 1018 means the folder itself is configured, 1017 that it lies at any depth below one.
    // "/home/alice/docs2" begins with the same letters as a configured folder but is a different
    // name, so it passes. "/etc/app/conf" gives 1017 where the system rule would give 1015; "/etc"
    // is only a parent of a configured folder, so that rule applies to it.
    const Case cases[] = {
        {"/home/alice/docs/sub", 1017},
        {"/home/alice/docs/sub/deeper", 1017},
        {"/home/alice/docs", 1018},
        {"/home/alice/docs/", 1018},
        {"/home/alice/docs2", 0},
        {"/home/alice", 0},  // a parent passes
        {"/etc/app/conf", 1017},
        {"/etc/app", 1018},
        {"/etc", 1015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QVDCommon::checkBackupPossible(QString::fromUtf8(c.path), &settings, '1'), c.expected);
    }
    // Settings whose schedule was never chosen are not consulted.
    BackupSettings unfinished("A1");
    BackupFolderData folder;
    folder.setFolderPath("/home/alice/docs");
    ASSERT_EQ(unfinished.addBackupFolderData(&folder), 0);
    // The same path gave 1018 above, where the flag was set.
    EXPECT_EQ(QVDCommon::checkBackupPossible(QStringLiteral("/home/alice/docs"), &unfinished, '1'), 0);
}

}  // namespace
