// The log and settings export of the tray menu: the folder asked for, the
// archive written there, the codes of its failures.
#include <gtest/gtest.h>

#include <QAction>

#include "LogExportTestSupport.h"
#include "ShellTestSupport.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "platform/ui/FolderPicker.h"
#include "shell/LogExport.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

constexpr const char* kExportStamp = "20240115090000";  // the test clock's time

// A started client with a test clock and a scripted folder picker.
struct ExportClient {
    // The order of the members matters: the clock and the picker are installed before the fixture
    // starts the application, and they are taken out only after it is destroyed.
    RecordingClock clock;
    ScopedClock installedClock{clock};
    RecordingFolderPicker picker;
    ScopedFolderPicker installedPicker{picker};
    ShellFixture fixture;
    TestDelegate* app = nullptr;
    TempDir destination;

    ExportClient() { app = &fixture.start(); }

    // The menu's export item, answered with `folder`; waits for its end.
    void exportTo(const std::string& folder) {
        // The answer must be waiting before the trigger, because the folder question comes up
        // during it.
        picker.answerNext(QString::fromStdString(folder));
        app->menuItem(MenuCommand::FileOutput)->trigger();
        waitForEnd();
    }
    void waitForEnd() {
        // A failed ASSERT leaves only this function; the calling test runs on and fails at its own
        // checks.
        ASSERT_TRUE(spinUntil([this] { return !app->isFileOutputting(); }));
    }
    // The name depends on the clock's time alone, so two exports at the same clock time get the
    // same path.
    std::string archive() const { return destination.file(exportArchiveName(kExportStamp)); }
};

TEST(MenuExport, PacksTheSettingsFolderUnderItsStampedNameWithoutTheLoginAndConnectionSettings) {
    // Comes before the client in every export test, since it points XDG_DATA_HOME at its own
    // folder, where the application then finds its settings.
    ExportSettings settings;
    ExportClient client;
    client.exportTo(client.destination.path());

    ASSERT_EQ(client.picker.count(), 1);
    EXPECT_EQ(client.picker.requests()[0].title,
              QStringLiteral("ログ・設定ファイルの出力先フォルダを選択してください。"));
    ASSERT_EQ(client.fixture.prompter.count(), 1);
    EXPECT_EQ(client.fixture.prompter.last().kind, PromptKind::Information);
    EXPECT_EQ(client.fixture.prompter.last().code, 1101);
    // The opener is used only to show the settings folder after a failure.
    EXPECT_EQ(client.fixture.opener().openedPaths().size(), 0u);

    // Every entry lies under one top folder, such as "KorviTenmoriZAR_Tool20240115090000/QVD.log".
    // The sets are compared whole, so an entry for the empty folder or for a login or connection
    // file would fail the test.
    const std::string prefix = std::string("KorviTenmoriZAR_Tool") + kExportStamp + "/";
    EXPECT_EQ(zipEntries(client.archive()), prefixed(prefix, ExportSettings::exported()));
    // Compared inside EXPECT_TRUE so that a failure does not print 6000 bytes of binary data.
    EXPECT_TRUE(zipEntry(client.archive(), prefix + "A100/QVDBackupHistoryList.dat") == settings.history);
    // Only the owner may read or write the archive, which holds logs and settings.
    EXPECT_EQ(fileMode(client.archive()), 0600);
    // The staging folder is gone; the settings stay as they were.
    EXPECT_EQ(stagingFolders(), 0);
    EXPECT_EQ(readWholeFile(settings.folder + "/QVDLoginSettings.dat"), "remembered login");
}

TEST(MenuExport, ASecondRequestWhileOneRunsIs1223WithoutAFolderQuestion) {
    ExportSettings settings;
    ExportClient client;
    client.picker.answerNext(QString::fromStdString(client.destination.path()));
    // No events are handled between this call and the next, so the first export still counts as
    // running even if its worker has already finished.
    ASSERT_EQ(client.app->asyncOutputFile(), 0);
    // The first export's end has not been handled yet.
    EXPECT_EQ(client.app->asyncOutputFile(), kErrExportBusy);
    // The direct call above only returns the code, while the menu item shows it as a message; that
    // is why one message is expected after two refusals.
    client.app->menuItem(MenuCommand::FileOutput)->trigger();
    // The refusal comes before the folder question, so only the first request has asked.
    EXPECT_EQ(client.picker.count(), 1);
    EXPECT_EQ(client.fixture.prompter.codes(), std::vector<int>{kErrExportBusy});
    EXPECT_EQ(client.fixture.prompter.last().kind, PromptKind::Error);
    client.waitForEnd();
    EXPECT_EQ(client.fixture.prompter.codes(), (std::vector<int>{kErrExportBusy, 1101}));
    EXPECT_TRUE(std::filesystem::exists(client.archive()));
}

TEST(MenuExport, ACancelledFolderQuestionLeavesNoTrace) {
    ExportSettings settings;
    ExportClient client;
    client.picker.cancelNext();
    client.app->menuItem(MenuCommand::FileOutput)->trigger();
    // Checked without waiting: after a cancelled question no export may be under way.
    EXPECT_FALSE(client.app->isFileOutputting());
    EXPECT_EQ(client.fixture.prompter.count(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(client.destination.path()));
    // A new request asks again.
    client.exportTo(client.destination.path());
    EXPECT_EQ(client.picker.count(), 2);
    EXPECT_TRUE(std::filesystem::exists(client.archive()));
}

TEST(MenuExport, TwoExportsInOneSecondIntoOneFolderFailWith1231AndShowTheSettingsFolder) {
    ExportSettings settings;
    ExportClient client;
    // The test clock stands still between the two exports, so both arrive at the same archive
    // name.
    client.exportTo(client.destination.path());
    const std::set<std::string> first = zipEntries(client.archive());
    // The bytes are kept as well as the entry names, because a rewritten archive could list the
    // same entries.
    const std::string firstBytes = readWholeFile(client.archive());
    client.exportTo(client.destination.path());

    EXPECT_EQ(client.fixture.prompter.codes(), (std::vector<int>{1101, kErrExportMove}));
    EXPECT_EQ(client.fixture.prompter.last().kind, PromptKind::Error);
    // After the failed move the user is shown the settings folder, to fetch the files by hand.
    EXPECT_EQ(client.fixture.opener().openedPaths(), std::vector<QString>{QString::fromStdString(settings.folder)});
    EXPECT_EQ(readWholeFile(client.archive()), firstBytes);
    EXPECT_EQ(zipEntries(client.archive()), first);
    EXPECT_EQ(stagingFolders(), 0);
    const std::string log = readWholeFile(settings.folder + "/QVD.log");
    // The log has to tell where the export failed and which system error it met.
    EXPECT_NE(log.find("(MEPCH008)"), std::string::npos);
    EXPECT_NE(log.find("errno"), std::string::npos);
}

TEST(MenuExport, NothingToExportIsToldInsteadOfACompleteExport) {
    struct Case {
        const char* name;
        bool folderExists;
    };
    const Case cases[] = {
        {"settings folder missing", false},
        {"only empty folders", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without files only the folder chain A100/run/empty is made, so there is a settings
        // folder but nothing to pack.
        ExportSettings settings(false);
        if (!c.folderExists) std::filesystem::remove_all(settings.folder);
        ExportClient client;
        client.exportTo(client.destination.path());
        // Exactly one message: the notice of a finished export must not follow.
        EXPECT_EQ(client.fixture.prompter.codes(), std::vector<int>{kErrExportNothing});
        // The folder is shown where there is one (the failure's log line may
        // have made it).
        if (c.folderExists) {
            EXPECT_EQ(client.fixture.opener().openedPaths().size(), 1u);
        }
        EXPECT_TRUE(std::filesystem::is_empty(client.destination.path()));
        EXPECT_EQ(stagingFolders(), 0);
    }
}

TEST(MenuExport, AStagingFolderThatCannotBeMadeIs1233) {
    ExportSettings settings;
    // Something else stands where the private temporary folder belongs.
    TempDir runtime;
    // A plain file with the name of the temporary folder makes creating that folder fail.
    writeWholeFile(runtime.file("TenmoriTemp"), "not a folder");
    // Set before the client is made and put back at the end of the test, before the folder it
    // names is removed.
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    ExportClient client;
    client.exportTo(client.destination.path());
    EXPECT_EQ(client.fixture.prompter.codes(), std::vector<int>{kErrExportMakeFolder});
    EXPECT_EQ(client.fixture.opener().openedPaths(), std::vector<QString>{QString::fromStdString(settings.folder)});
    EXPECT_TRUE(std::filesystem::is_empty(client.destination.path()));
    // The export must not delete or replace what stands in its way.
    EXPECT_EQ(readWholeFile(runtime.file("TenmoriTemp")), "not a folder");
}

TEST(ExportArchive, LeavesOutTheSecretSettingsAndNeverReplacesAFile) {
    // The names are matched from their start, so whatever follows, such as ".old", ".tmp" or a
    // damage mark, is left out too, while a leading "x" makes it another file.
    const std::pair<const char*, bool> names[] = {
        {"QVDLoginSettings.dat", true},
        {"QVDConnectSettings.dat", true},
        {"QVDConnectSettings.old", true},
        {"QVDConnectSettings.tmp", true},
        {"QVDLoginSettings.dat.damaged-20240115", true},
        {"QVDBackupSettings.dat", false},
        {"xQVDLoginSettings.dat", false},
        {"QVD.log", false},
    };
    for (const auto& [name, leftOut] : names) EXPECT_EQ(isLeftOutOfExport(name), leftOut) << name;

    TempDir folder;
    writeWholeFile(folder.file("a.txt"), "a");
    writeWholeFile(folder.file("taken.zip"), "not an archive");
    // The last argument is the part cut from each path, so folder.path() + "/a.txt" becomes the
    // entry "a.txt".
    EXPECT_FALSE(writeZipArchive(folder.file("taken.zip"), {folder.file("a.txt")}, folder.path() + "/"));
    EXPECT_EQ(readWholeFile(folder.file("taken.zip")), "not an archive");
    // The same input succeeds under a free name, so the refusal above was due to the existing file
    // alone.
    ASSERT_TRUE(writeZipArchive(folder.file("new.zip"), {folder.file("a.txt")}, folder.path() + "/"));
    EXPECT_EQ(zipEntries(folder.file("new.zip")), std::set<std::string>{"a.txt"});
}

}  // namespace
