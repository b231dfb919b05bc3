// The working day's backup steps: the first login sets up the automatic
// backup of a local folder through the three setup steps, to a destination
// of a new name (the service makes it in the account's own folder of the
// security area, not at the storage's root beside my folder); at its
// scheduled minute the schedule starts its run through the session's
// registry, the user asks to quit while it runs and is asked about the
// backup, and the run leaves the folder on the service byte for byte and one
// completed run in the history.
#include <QSysInfo>
#include <atomic>
#include <map>
#include <string>

#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"
#include "ui/SessionContext.h"

namespace tenmori::day {

namespace {

constexpr char kBackupArea[] = "山田PCバックアップ";
constexpr char kBackupSourceName[] = "経理";
constexpr char kBackupUpload[] = "/service/qvd/autobackup/[^/]+/upload";
// The minute the backup is scheduled for, every day.
constexpr int kBackupHour = 12;
constexpr int kBackupMinute = 0;

std::string backupSource() { return test::testRoot() + "/day-backup/" + kBackupSourceName; }

}  // namespace

// Everything below a folder of the security area as treeOf shows a local one.
std::map<std::string, std::string> WorkingDay::storedTreeOf(const std::string& folderId) {
    return svc().withState([&](fake::ServiceState& s) {
        std::map<std::string, std::string> tree;
        const fake::SecurityNode* top = s.security.find(folderId);
        if (top == nullptr) return tree;
        const std::string root = s.security.pathOf(*top) + "/";
        for (const fake::SecurityNode* node : s.security.below(folderId)) {
            const std::string relative = s.security.pathOf(*node).substr(root.size());
            if (node->folder) {
                tree[relative + "/"] = "";
            } else {
                tree[relative] = node->content;
            }
        }
        return tree;
    });
}

// The backed-up source folder below the destination.
std::string WorkingDay::storedSource() {
    return securityChildId(securityChildId(ownSecurityFolderId(), kBackupArea), kBackupSourceName);
}

void WorkingDay::backupSourceWritten() {
    const std::string local = backupSource();
    fs::remove_all(fs::path(local).parent_path());
    fs::create_directories(local + "/2024年度/空");
    test::writeWholeFile(local + "/2024年度/売上.csv", "月,売上\n4月,120\n");
    test::writeWholeFile(local + "/請求書.pdf", binaryBytes(700 * 1024, 5));
    test::writeWholeFile(local + "/空.txt", "");
}

void WorkingDay::backupSetup(Client& client, int tries) {
    SCOPED_TRACE("backup setup");
    // This computer has no backup settings yet: the folder loading hands over
    // to the setup's first step.
    ASSERT_TRUE(waitFor([&] { return client.app->topWindow(TopWindow::ToFolderInput) != nullptr; }))
        << requestLog() << " prompts " << prompter.count();
    const auto destination =
        std::dynamic_pointer_cast<QVDToFolderInputWindowController>(client.app->topWindow(TopWindow::ToFolderInput));
    ASSERT_NE(destination, nullptr);
    ASSERT_TRUE(waitFor([&] { return !destination->isBusy(); }));
    EXPECT_TRUE(destination->btnSkip->isVisible());
    // The usage notice of the month comes up beside the step, without taking
    // the keyboard from it: the name is typed where the keyboard is, over
    // the computer's name proposed there, and Return goes on (no page of the
    // notice goes to the browser).
    const auto usage = [&] {
        const std::shared_ptr<QVDNoticeWindowController> popup = client.app->noticeWindow();
        return popup != nullptr && popup->noticeData().getType() == '1' ? popup : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return usage() != nullptr; })) << requestLog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(usage()->window(), 5000));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == destination->window(); }, 2000));
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_EQ(keyboard, destination->txtFolderName);
    EXPECT_EQ(destination->txtFolderName->text(), QSysInfo::machineHostName());
    typeText(keyboard, QString::fromUtf8(kBackupArea));
    EXPECT_EQ(destination->txtFolderName->text(), QString::fromUtf8(kBackupArea));
    EXPECT_TRUE(usage()->window()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opener.count(), 0);
    ASSERT_TRUE(waitFor([&] { return destination->fromFolderInputScreen() != nullptr; })) << requestLog();
    EXPECT_EQ(requestsTo("GET", "/service/qvd/defaultfolder"), tries);

    QVDFromFolderInputWindowController* source = destination->fromFolderInputScreen();
    picker.answerNext(QString::fromStdString(backupSource()));
    QTest::mouseClick(source->btnSelectFolder, Qt::LeftButton);
    ASSERT_TRUE(source->btnNext->isEnabled()) << " prompts " << prompter.count();
    QTest::mouseClick(source->btnNext, Qt::LeftButton);
    QVDBackupTimingInputWindowController* timing = source->backupTimingInputScreen();
    ASSERT_NE(timing, nullptr);
    // Every day at the minute the scheduled step moves the clock to.
    timing->setSlot(0, kBackupHour, kBackupMinute);
    prompter.answerNext(true);
    QTest::mouseClick(timing->btnComplete, Qt::LeftButton);
    EXPECT_EQ(prompter.count(), 1);
    prompter.clear();
    EXPECT_TRUE(destination->isClosed());

    BackupSettings saved(accountId().c_str());
    ASSERT_EQ(saved.load(), kOk);
    EXPECT_TRUE(saved.isInitialized());
    EXPECT_TRUE(saved.getAutoBackupFlg());
    EXPECT_EQ(saved.getToFolderId(), securityChildId(ownSecurityFolderId(), kBackupArea));
    EXPECT_TRUE(childId("", kBackupArea).empty());
    ASSERT_EQ(saved.getBackupFolderDataCount(), 1);
    EXPECT_EQ(std::string(saved.getBackupFolderData(0)->getFolderPath()), backupSource());
    EXPECT_EQ(saved.getBackupTimingHour(1), kBackupHour);
    EXPECT_EQ(saved.getBackupTimingMin(1), kBackupMinute);
    ActiveTime active(accountId().c_str());
    EXPECT_EQ(active.load(), kOk);
}

void WorkingDay::scheduledBackup(Client& client, int tries) {
    SCOPED_TRACE("scheduled backup");
    ASSERT_NE(client.browser(), nullptr);
    // The first upload waits until the user has tried to quit.
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault(kBackupUpload, 1, hold);
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag.store(true); }
    } released{release};

    // Half a minute before the scheduled minute; the minute's tick starts the run.
    clock.setNow(QDateTime(clock.now().date(), QTime(kBackupHour, kBackupMinute).addSecs(-30)));
    clock.advance(90 * 1000);
    ASSERT_TRUE(waitFor([&] { return client.app->isBackuping() && requestsTo("POST", kBackupUpload) >= 1; }))
        << requestLog() << " prompts " << prompter.count();

    // Exit from the menu while the run works: the backup's question, "いいえ".
    prompter.answerNext(false);
    client.app->menuItem(MenuCommand::Exit)->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QString::fromUtf8(getErrorMessage(kAskExitDuringBackup)));
    EXPECT_FALSE(client.app->hasTerminated());
    EXPECT_TRUE(client.terminations.empty());
    prompter.clear();

    release.store(true);
    ASSERT_TRUE(waitFor([&] { return !client.app->isBackuping(); }, 60000)) << requestLog();
    EXPECT_EQ(prompter.count(), 0) << prompter.codes().front();

    // The folder is on the service as it is on disk, below the destination.
    const std::string stored = storedSource();
    ASSERT_FALSE(stored.empty()) << requestLog();
    EXPECT_EQ(storedTreeOf(stored), treeOf(backupSource()));
    EXPECT_EQ(requestsTo("POST", "/service/qvd/autobackup/end"), tries);

    // One run in the history on disk, completed, started by the schedule.
    HistoryList history;
    ASSERT_EQ(getBackupHistoryList(&history, accountId().c_str(), -1, 0), kOk);
    ASSERT_EQ(history.getCount(), 1);
    const HistoryData* run = history.getHistoryData(0);
    EXPECT_EQ(run->getStatus(), '1');
    EXPECT_EQ(run->getExecutionType(), '1');
    EXPECT_EQ(std::string(run->getFromFolder()), backupSource());
    // Every entry counts, folders too: three files and two folders.
    EXPECT_EQ(run->getFileCount(), 5);
}

void WorkingDay::backupRepair(Client& client, int tries) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string stored = storedSource();
    ASSERT_FALSE(stored.empty());
    // The invoice is gone from the service; the local history still counts it as sent.
    svc().withState([&](fake::ServiceState& s) {
        for (const fake::SecurityNode* node : s.security.children(stored)) {
            if (node->name == "請求書.pdf") {
                s.security.remove(std::string(node->id));
                break;
            }
        }
        return 0;
    });
    ASSERT_NE(storedTreeOf(stored), treeOf(backupSource()));

    browser->menus.tmiSettings->trigger();
    const auto settings = std::dynamic_pointer_cast<QVDBackupSettingsWindowController>(
        browser->childScreen(browser::GroupAScreen::BackupSettings));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitFor([&] { return settings->isVisible() && !settings->isFileDetailBusy(); }));
    ASSERT_EQ(settings->execLinks().size(), 1u);
    // Turning the comparison on asks first (it makes runs slower): "はい".
    prompter.answerNext(true);
    QTest::mouseClick(settings->btnServerFileExistsCheckYesNo, Qt::LeftButton);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QString::fromUtf8(getErrorMessage(kWarnServerFileExistsCheck)));
    prompter.clear();
    EXPECT_TRUE(settings->serverFileExistsCheckShown());

    const size_t mark = svc().requests().size();
    const int uploads = requestsTo("POST", kBackupUpload);
    const std::shared_ptr<SessionContext> session = client.app->session();
    ASSERT_NE(session, nullptr);
    const int runs = session->backupHistoryList()->getCount();
    QTest::mouseClick(settings->execLinks()[0], Qt::LeftButton);
    ASSERT_TRUE(waitFor(
        [&] {
            const HistoryList* history = session->backupHistoryList();
            return !client.app->isBackuping() && history->getCount() == runs + 1 &&
                   history->getHistoryData(0)->getStatus() == '1';
        },
        60000))
        << requestLog() << " prompts " << testing::PrintToString(prompter.codes());
    EXPECT_EQ(prompter.count(), 0);
    // The run listed the destination through the security area, and only
    // the vanished file went again: the folder is whole on the service.
    const std::string destination = securityChildId(ownSecurityFolderId(), kBackupArea);
    EXPECT_FALSE(queriesSince(mark, "GET", "/service/qvd/securitybackup/folder/" + destination + "/list", {}).empty())
        << requestLog();
    EXPECT_EQ(requestsTo("POST", kBackupUpload), uploads + tries);
    EXPECT_EQ(storedTreeOf(stored), treeOf(backupSource()));
    settings->closeSelf();
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::BackupSettings) == nullptr; }));
}

}  // namespace tenmori::day
