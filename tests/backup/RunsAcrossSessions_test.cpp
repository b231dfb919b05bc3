// Backup and restore runs in the application with the registries the
// executable makes: the icons while runs go, and a run that outlives the
// session it started in (logout and a new login while one of its requests
// is held by the stand-in).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "backup/BackupManagement.h"
#include "backup/BackupRunFixture.h"
#include "backup/QVDBackupState2WindowController.h"
#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDRestoreStateWindowController.h"
#include "backup/RestoreManagement.h"
#include "backup/RestoreRunFixture.h"
#include "backup/RunHistoryWindowController.h"
#include "backup/RunStateWindowController.h"
#include "common/EventWait.h"
#include "common/TestEnv.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/BackupFolderData.h"
#include "core/ClientData.h"
#include "core/Common.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/Md5.h"
#include "core/ResultCodes.h"
#include "shell/ShellTestSupport.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/ObjectLifetime.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori {
namespace {

constexpr char kDownloadPath[] = "/service/qvd/autobackup/.*/download";
constexpr char kTransmitting[] = "appTransmitting";
constexpr char kNormal[] = "app";

enum class RunKind { Backup, Restore };

class RunsAcrossSessionsTest : public test::RestoreRunFixture {
protected:
    void SetUp() override {
        RestoreRunFixture::SetUp();
        destinationId = addFolder("", "バックアップ先");
        addTimedFile(folderId, "report.txt", "the report", 1500000000);
        takePoint();
        setMultiplicity("1");
        registerBackupServices(shell.services);
        // The logout's wait for runs to stop gives up soon.
        QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(10));
        app = &shell.start();
        app->closeAllForm(0);
        ConnectSettings* connect = app->records().connectSettings.get();
        connect->setAuthMode('1');
        connect->setProxyMode('1');
        connect->setAccountId(accountId_.c_str());
        test::fillSampleClientData(app->records().clientData.get());
    }

    void TearDown() override {
        for (std::atomic<bool>* held : {&releaseUpload, &releaseDownload}) held->store(true);
        test::spinUntil([this] { return !app->isCancelBusy(); }, 30000);
        app->afterLogout();
        test::spinUntil([this] { return !app->isCancelBusy(); }, 30000);
        test::settleEvents();
        QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(1000));
        RestoreRunFixture::TearDown();
    }

    // A login of the fixture's account, or of another one: the session's
    // records made as a login makes them.
    std::shared_ptr<SessionContext> logIn(bool otherAccount = false) {
        LoginData* login = app->records().loginData.get();
        login->copy(&login_);
        if (otherAccount) {
            login->setAccountId(kOtherAccount);
            login->setLoginId("suzuki");
            login->setSessionId("session-of-the-other-account");
        }
        login->setRegistration('1');
        app->records().connectSettings->setAccountId(login->getAccountId());
        EXPECT_EQ(app->makeSessionRecords(), kOk);
        std::shared_ptr<SessionContext> session = app->session();
        session->backupSettings()->setToFolderId(destinationId.c_str());
        return session;
    }

    static constexpr const char* kOtherAccount = "0000000000000000000000000000000000000002";

    // The bytes of the account's history file of that kind ("" when there is none).
    static std::string historyFileOf(RunKind kind, const char* accountId) {
        std::string path;
        const int rc = kind == RunKind::Backup
                           ? getBackupHistoryFilepath(&path, accountId, nullptr, "QVDBackupHistoryList.dat",
                                                      kLocationDataFolder, false)
                           : getRestoreHistoryFilepath(&path, accountId, nullptr, "QVDRestoreHistoryList.dat",
                                                       kLocationDataFolder, false);
        EXPECT_EQ(rc, kOk);
        return std::filesystem::exists(path) ? test::readWholeFile(path) : std::string();
    }

    // Holds the next upload or download until its flag is set.
    static void hold(const char* path, std::atomic<bool>* release) {
        fake::Fault fault;
        fault.holdUntil = release;
        svc().injectFault(path, 1, fault);
    }
    static bool arrived(const char* path) {
        return test::waitFor([path] { return !requestsMatching(path).empty(); });
    }

    // A manual run of a configured folder, as the settings window starts
    // one: the folder holds the run's id, the history its entry. The id.
    std::string startBackup(SessionContext& session) {
        BackupSettings* settings = session.backupSettings();
        HistoryList* history = session.backupHistoryList();
        const std::string source = local.file("src" + std::to_string(++backups));
        test::writeBackupTree(source, {{"/a.txt", "a"}, {"/b.txt", "b"}});
        const std::string id = mallocMd5String((source + "|run").c_str());
        HistoryData entry;
        entry.setStartAt("20240115090000");
        entry.setFromFolder(source.c_str());
        entry.setFromFileId(test::kBackupAddDate);
        entry.setFolderFlg('1');
        entry.setToFolderId(destinationId.c_str());
        entry.setStatus('0');
        entry.setExecutionType('2');
        entry.setClientAutobackupId(id.c_str());
        BackupFolderData folder;
        folder.setFolderPath(source.c_str());
        folder.setAddDate(test::kBackupAddDate);
        folder.setClientAutobackupId(id.c_str());
        settings->addBackupFolderData(&folder);
        EXPECT_EQ(history->addHistoryData(&entry, '1'), kOk);
        EXPECT_EQ(saveBackupHistoryList(history, accountId_.c_str()), kOk);
        session.backupManagement()->execBackup(
            history->getHistoryData(0), '2', [this](const QVariant&) { ++completions; }, QVariant());
        return id;
    }

    // A restore of the restore point into a new local folder, as the
    // restore wizard starts one. The id.
    std::string startRestore(SessionContext& session) {
        HistoryList* history = session.restoreHistoryList();
        const std::string target = local.file("restored" + std::to_string(++restores));
        std::filesystem::create_directories(target);
        EXPECT_EQ(history->addHistoryData(addRun(target), '1'), kOk);
        EXPECT_EQ(saveRestoreHistoryList(history, accountId_.c_str()), kOk);
        const HistoryData* record = history->getHistoryData(0);
        auto* restores = dynamic_cast<RestoreManagement*>(session.restoreManagement());
        EXPECT_NE(restores, nullptr);
        restores->execRestore(record, '2', [this](QVDRestoreState2WindowController*) { ++completions; });
        return record->getClientRestoreId();
    }

    static char runMode(SessionContext& session, RunKind kind, const std::string& id) {
        return kind == RunKind::Backup ? session.backupManagement()->checkExecBackup(id.c_str())
                                       : session.restoreManagement()->checkExecRestore(id.c_str());
    }

    std::string icon() const { return shell.tray->iconImage().toStdString(); }

    test::ShellFixture shell;
    test::TestDelegate* app = nullptr;
    test::TempDir local;
    std::string destinationId;
    std::atomic<bool> releaseUpload{false};
    std::atomic<bool> releaseDownload{false};
    int completions = 0;
    int backups = 0;
    int restores = 0;
};

// The icons follow the runs of both kinds: the transmitting icons from the
// start of the first run, the normal ones once the last run of either kind
// has ended.
TEST_F(RunsAcrossSessionsTest, TheIconsTransmitUntilTheLastRunOfEitherKindHasEnded) {
    struct Case {
        const char* name;
        RunKind first;  // started first, its request held
        bool second;    // the other kind started next, run to its end
    };
    const Case cases[] = {
        {"a restore alone", RunKind::Restore, false},
        {"a backup alone", RunKind::Backup, false},
        {"a backup ends during a restore", RunKind::Restore, true},
        {"a restore ends during a backup", RunKind::Backup, true},
    };
    const std::shared_ptr<SessionContext> session = logIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc().clearFaults();
        svc().clearRequests();
        releaseUpload = false;
        releaseDownload = false;
        const bool backupFirst = c.first == RunKind::Backup;
        const char* heldPath = backupFirst ? test::kBackupUploadPath : kDownloadPath;
        std::atomic<bool>& release = backupFirst ? releaseUpload : releaseDownload;
        hold(heldPath, &release);
        const std::string firstId = backupFirst ? startBackup(*session) : startRestore(*session);
        ASSERT_TRUE(arrived(heldPath));
        ASSERT_TRUE(test::spinUntil([this] { return icon() == kTransmitting; }));

        if (c.second) {
            const RunKind other = backupFirst ? RunKind::Restore : RunKind::Backup;
            const std::string id = backupFirst ? startRestore(*session) : startBackup(*session);
            ASSERT_TRUE(test::spinUntil([&] { return runMode(*session, other, id) == '0'; }, 60000));
            test::settleEvents();
            EXPECT_EQ(icon(), kTransmitting) << "the first run still goes";
        }

        release = true;
        ASSERT_TRUE(test::spinUntil([&] { return runMode(*session, c.first, firstId) == '0'; }, 60000));
        EXPECT_TRUE(test::spinUntil([this] { return icon() == kNormal; }));
    }
}

// A run the user cancelled before logging out, whose request the stand-in
// holds until after the next login: the run keeps the session it began in,
// ends against it, and touches nothing of the new one: the account's
// history files stay as the new session wrote them, nobody is logged out,
// and the new session hears nothing of the old run.
TEST_F(RunsAcrossSessionsTest, ARunHeldOverALogoutAndANewLoginTouchesNothingOfTheNewSession) {
    for (const RunKind kind : {RunKind::Backup, RunKind::Restore}) {
        const bool backup = kind == RunKind::Backup;
        SCOPED_TRACE(backup ? "backup" : "restore");
        svc().clearFaults();
        releaseUpload = false;
        releaseDownload = false;
        const char* heldPath = backup ? test::kBackupUploadPath : kDownloadPath;
        std::atomic<bool>& release = backup ? releaseUpload : releaseDownload;
        hold(heldPath, &release);

        std::weak_ptr<SessionContext> first;
        std::string id;
        {
            const std::shared_ptr<SessionContext> session = logIn();
            first = session;
            id = backup ? startBackup(*session) : startRestore(*session);
            ASSERT_TRUE(arrived(heldPath));
            // Cancel, then log out: the logout gives up waiting for the run.
            if (backup) {
                session->backupManagement()->cancelBackup(id.c_str());
            } else {
                session->restoreManagement()->cancelRestore(id.c_str());
            }
        }
        app->afterLogout();
        ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));

        // The next login, which writes its own history.
        const std::shared_ptr<SessionContext> second = logIn();
        test::settleEvents();
        EXPECT_FALSE(first.expired()) << "the run keeps the session it works in";
        HistoryList* history = backup ? second->backupHistoryList() : second->restoreHistoryList();
        HistoryData mark;
        mark.setStartAt("20240701090000");
        mark.setStatus('1');
        if (backup) {
            mark.setClientAutobackupId("0123456789abcdef0123456789abcdef");
        } else {
            mark.setClientRestoreId("0123456789abcdef0123456789abcdef");
        }
        ASSERT_EQ(history->addHistoryData(&mark, '1'), kOk);
        ASSERT_EQ(backup ? saveBackupHistoryList(history, accountId_.c_str())
                         : saveRestoreHistoryList(history, accountId_.c_str()),
                  kOk);
        const int64_t entries = history->getCount();

        release = true;
        ASSERT_TRUE(test::spinUntil([&] { return first.expired(); }, 60000)) << "the run ended and let it go";
        test::settleEvents();

        HistoryList saved;
        ASSERT_EQ(backup ? getBackupHistoryList(&saved, accountId_.c_str(), -1, -1)
                         : getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1),
                  kOk);
        EXPECT_EQ(saved.getCount(), entries);
        ASSERT_GT(saved.getCount(), 0);
        EXPECT_STREQ(
            backup ? saved.getHistoryData(0)->getClientAutobackupId() : saved.getHistoryData(0)->getClientRestoreId(),
            "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(history->getCount(), entries);
        EXPECT_FALSE(app->records().forceLogout->load());
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(second->backupManagement()->checkExecBackup(id.c_str()), '0');
        auto* backups = dynamic_cast<BackupManagement*>(second->backupManagement());
        auto* restores = dynamic_cast<RestoreManagement*>(second->restoreManagement());
        ASSERT_NE(backups, nullptr);
        ASSERT_NE(restores, nullptr);
        EXPECT_TRUE(backups->windows().empty());
        EXPECT_EQ(backups->completionDialogs().dialogCount(), 0u);
        EXPECT_EQ(restores->completionDialogs().dialogCount(), 0u);
        EXPECT_EQ(icon(), kNormal);

        app->afterLogout();
        ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));
    }
}

// A run whose session ends while its window is still listed (the logout's
// first step, before the registry lets its windows go): its end saves no
// history, shows nothing and fires none of its events.
TEST_F(RunsAcrossSessionsTest, ARunWhoseSessionEndedBeforeItsWindowWentTellsNobody) {
    for (const RunKind kind : {RunKind::Backup, RunKind::Restore}) {
        const bool backup = kind == RunKind::Backup;
        SCOPED_TRACE(backup ? "backup" : "restore");
        svc().clearFaults();
        releaseUpload = false;
        releaseDownload = false;
        completions = 0;
        const char* heldPath = backup ? test::kBackupUploadPath : kDownloadPath;
        std::atomic<bool>& release = backup ? releaseUpload : releaseDownload;
        hold(heldPath, &release);
        const std::shared_ptr<SessionContext> session = logIn();
        const std::string id = backup ? startBackup(*session) : startRestore(*session);
        ASSERT_TRUE(arrived(heldPath));
        const std::string file = backup ? "QVDBackupHistoryList.dat" : "QVDRestoreHistoryList.dat";
        std::string path;
        ASSERT_EQ(backup ? getBackupHistoryFilepath(&path, accountId_.c_str(), nullptr, file.c_str(),
                                                    kLocationDataFolder, false)
                         : getRestoreHistoryFilepath(&path, accountId_.c_str(), nullptr, file.c_str(),
                                                     kLocationDataFolder, false),
                  kOk);
        const std::string before = test::readWholeFile(path);

        session->markEnded();
        release = true;
        ASSERT_TRUE(test::spinUntil([&] { return runMode(*session, kind, id) == '0'; }, 60000));
        test::settleEvents();
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(test::readWholeFile(path), before);
        EXPECT_EQ(shell.prompter.count(), 0);
        auto* backups = dynamic_cast<BackupManagement*>(session->backupManagement());
        auto* restores = dynamic_cast<RestoreManagement*>(session->restoreManagement());
        ASSERT_NE(backups, nullptr);
        ASSERT_NE(restores, nullptr);
        EXPECT_EQ(backups->completionDialogs().dialogCount(), 0u);
        EXPECT_EQ(restores->completionDialogs().dialogCount(), 0u);

        app->afterLogout();
        ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));
    }
}

// The detail of a finished backup, whose reader's request for the
// destination the stand-in holds over a logout and the next login: the
// reader keeps the session it began in and ends against it; the account's
// history stays as the new session wrote it.
TEST_F(RunsAcrossSessionsTest, ADetailReadHeldOverALogoutAndANewLoginTouchesNothingOfTheNewSession) {
    std::weak_ptr<SessionContext> first;
    const std::string heldPath = "/service/qvd/file/" + destinationId;
    std::atomic<bool> release{false};
    {
        const std::shared_ptr<SessionContext> session = logIn();
        first = session;
        const std::string id = "fedcba9876543210fedcba9876543210";
        BackupFileList files;
        BackupFileData file;
        file.setFilePath("/home/yamada/a.txt");
        file.setFileName("a.txt");
        file.setFileRelativePath("src/a.txt");
        file.setBackupRelativePath("src/a.txt");
        file.setStatus('1');
        files.addBackupFileData(&file);
        ASSERT_EQ(saveBackupHistoryDetailList(&files, accountId_.c_str(), id.c_str()), kOk);
        HistoryData entry;
        entry.setStartAt("20240115090000");
        entry.setEndAt("20240115091000");
        entry.setFromFolder("/home/yamada");
        entry.setToFolderId(destinationId.c_str());
        entry.setToFolder("/old name");
        entry.setStatus('1');
        entry.setExecutionType('2');
        entry.setFileCount(1);
        entry.setClientAutobackupId(id.c_str());
        HistoryList* history = session->backupHistoryList();
        ASSERT_EQ(history->addHistoryData(&entry, '1'), kOk);
        ASSERT_EQ(saveBackupHistoryList(history, accountId_.c_str()), kOk);

        fake::Fault fault;
        fault.holdUntil = &release;
        svc().injectFault(heldPath, 1, fault);
        auto* backups = dynamic_cast<BackupManagement*>(session->backupManagement());
        ASSERT_NE(backups, nullptr);
        ASSERT_NE(backups->dispBackup(history->getHistoryData(0), QPointF(), 0, nullptr, nullptr, nullptr), nullptr);
        ASSERT_TRUE(arrived(heldPath.c_str()));
        EXPECT_EQ(RunStateWindowController::detailLoadsAtWork(), 1);
    }
    app->afterLogout();
    ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));

    const std::shared_ptr<SessionContext> second = logIn();
    HistoryData mark;
    mark.setStartAt("20240701090000");
    mark.setStatus('1');
    mark.setClientAutobackupId("0123456789abcdef0123456789abcdef");
    ASSERT_EQ(second->backupHistoryList()->addHistoryData(&mark, '1'), kOk);
    ASSERT_EQ(saveBackupHistoryList(second->backupHistoryList(), accountId_.c_str()), kOk);
    std::string path;
    ASSERT_EQ(getBackupHistoryFilepath(&path, accountId_.c_str(), nullptr, "QVDBackupHistoryList.dat",
                                       kLocationDataFolder, false),
              kOk);
    const std::string written = test::readWholeFile(path);

    release = true;
    ASSERT_TRUE(test::spinUntil([] { return RunStateWindowController::detailLoadsAtWork() == 0; }, 60000));
    test::settleEvents();
    EXPECT_TRUE(test::spinUntil([&] { return first.expired(); })) << "the reader let its session go";
    EXPECT_EQ(test::readWholeFile(path), written);
    EXPECT_EQ(shell.prompter.count(), 0);
    EXPECT_FALSE(app->records().forceLogout->load());
}

// A restore whose download the stand-in holds over a logout and a login of
// another account, and then answers that the terminal key is no longer
// valid: the run belongs to a session that has ended, so the terminal id the
// client keeps for the new account stays, and nobody is logged out.
TEST_F(RunsAcrossSessionsTest, ATerminalKeyFailureOfAnEndedSessionKeepsTheNextAccountsTerminalId) {
    fake::Fault refused;
    refused.holdUntil = &releaseDownload;
    refused.status = 401;
    refused.errorCode = 4;
    svc().injectFault(kDownloadPath, 1, refused);
    std::weak_ptr<SessionContext> first;
    {
        const std::shared_ptr<SessionContext> session = logIn();
        first = session;
        startRestore(*session);
        ASSERT_TRUE(arrived(kDownloadPath));
    }
    app->afterLogout();
    ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));
    const std::shared_ptr<SessionContext> second = logIn(true);
    ConnectSettings* connect = app->records().connectSettings.get();
    ASSERT_EQ(connect->setTerminalAuthId("terminal-of-the-other-account"), kOk);

    releaseDownload = true;
    ASSERT_TRUE(test::spinUntil([&] { return first.expired(); }, 60000)) << "the run ended and let its session go";
    test::settleEvents();
    EXPECT_EQ(connect->getTerminalAuthId().value_or("none"), "terminal-of-the-other-account");
    EXPECT_FALSE(app->records().forceLogout->load());
    EXPECT_EQ(completions, 0);
}

// A backup or restore history window left open over a logout and a login of
// another account, which loads its list again (and finds a run to repair in
// it): the list belongs to the session that has ended and is saved nowhere,
// least of all into the files of the account logged in now.
TEST_F(RunsAcrossSessionsTest, AHistoryWindowOpenOverALogoutNeverSavesItsListIntoTheNextAccountsFiles) {
    for (const RunKind kind : {RunKind::Backup, RunKind::Restore}) {
        const bool backup = kind == RunKind::Backup;
        SCOPED_TRACE(backup ? "backup history" : "restore history");
        const std::shared_ptr<SessionContext> session = logIn();
        // The window only points at the session's records, as the browser
        // hands them; the test keeps them while the window stays open.
        const std::shared_ptr<QVDBackupManagement> backups = session->sharedBackupManagement();
        const std::shared_ptr<QVDRestoreManagement> restores = session->sharedRestoreManagement();
        HistoryList* history = backup ? session->backupHistoryList() : session->restoreHistoryList();
        // A run left running by a client that quit: every load repairs it.
        const auto addStaleRun = [&](const char* id) {
            HistoryData stale;
            stale.setStartAt("20240701090000");
            stale.setStatus('0');
            if (backup) {
                stale.setClientAutobackupId(id);
            } else {
                stale.setClientRestoreId(id);
            }
            std::lock_guard guard(historyListLock(history));
            ASSERT_EQ(history->addHistoryData(&stale, '1'), kOk);
        };
        addStaleRun("0123456789abcdef0123456789abcde1");
        std::shared_ptr<RunHistoryWindowController> window;
        if (backup) {
            window = makeShared<QVDBackupStateWindowController>();
        } else {
            window = makeShared<QVDRestoreStateWindowController>();
        }
        window->setLoginData(app->records().loginData.get());
        window->setConnectSettings(app->records().connectSettings.get());
        window->setClientData(app->records().clientData.get());
        window->setForceLogout(app->records().forceLogout.get());
        window->setBackupSettings(session->backupSettings());
        window->setBackupHistoryList(session->backupHistoryList());
        window->setRestoreHistoryList(session->restoreHistoryList());
        window->setBackupManagement(backups.get());
        window->setRestoreManagement(restores.get());
        window->showSelf();
        ASSERT_TRUE(test::spinUntil([&] { return !window->isLoading(); }));
        EXPECT_NE(historyFileOf(kind, accountId_.c_str()), "") << "the load in its own session saves";

        app->afterLogout();
        ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));
        const std::shared_ptr<SessionContext> second = logIn(true);
        const std::string before = historyFileOf(kind, kOtherAccount);
        addStaleRun("0123456789abcdef0123456789abcde2");
        window->asyncLoadHistory();
        ASSERT_TRUE(test::spinUntil([&] { return !window->isLoading(); }));
        test::settleEvents();
        EXPECT_EQ(historyFileOf(kind, kOtherAccount), before);

        window->closeSelf();
        app->afterLogout();
        ASSERT_TRUE(test::spinUntil([this] { return !app->isCancelBusy(); }, 30000));
    }
}

}  // namespace
}  // namespace tenmori
