// The working day's backup steps: a local folder is configured for the
// automatic backup before the day starts; at its scheduled minute the
// schedule starts its run through the session's registry, the user asks to
// quit while it runs and is asked about the backup, and the run leaves the
// folder on the service byte for byte and one completed run in the history.
#include <atomic>

#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDConfirmExecutionWindowController.h"
#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Md5.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"

namespace tenmori::day {

namespace {

constexpr char kBackupArea[] = "自動バックアップ";
constexpr char kBackupSourceName[] = "経理";
constexpr char kBackupUpload[] = "/service/qvd/autobackup/[^/]+/upload";
// The minute the backup is scheduled for, every day.
constexpr int kBackupHour = 12;
constexpr int kBackupMinute = 0;

std::string backupSource() { return test::testRoot() + "/day-backup/" + kBackupSourceName; }
}  // namespace

void WorkingDay::backupConfigured() {
    const std::string local = backupSource();
    fs::remove_all(fs::path(local).parent_path());
    fs::create_directories(local + "/2024年度/空");
    test::writeWholeFile(local + "/2024年度/売上.csv", "月,売上\n4月,120\n");
    test::writeWholeFile(local + "/請求書.pdf", binaryBytes(700 * 1024, 5));
    test::writeWholeFile(local + "/空.txt", "");

    const std::string areaId = childId("", kBackupArea);
    ASSERT_FALSE(areaId.empty());
    BackupSettings backup(accountId().c_str());
    ASSERT_EQ(backup.load(), kOk);
    backup.setAutoBackupFlg(true);
    backup.setBackupTimingFlg('1');
    backup.setBackupTimingHour(1, kBackupHour);
    backup.setBackupTimingMin(1, kBackupMinute);
    for (int slot = 2; slot <= 3; ++slot) {
        backup.setBackupTimingHour(slot, 99);
        backup.setBackupTimingMin(slot, 99);
    }
    backup.setToFolderId(areaId.c_str());
    BackupFolderData folder;
    folder.setFolderPath(local.c_str());
    folder.setAddDate("20240110080000");
    ASSERT_EQ(backup.addBackupFolderData(&folder), kOk);
    ASSERT_EQ(backup.save(), kOk);
    // Yesterday's noon run did not run (the computer was off then).
    HistoryList history;
    HistoryData missed;
    missed.setStartAt(clock.now().addDays(-1).date().toString(QStringLiteral("yyyyMMdd120000")).toUtf8().constData());
    missed.setFromFolder(local.c_str());
    missed.setFolderFlg(1);
    missed.setStatus('3');
    missed.setExecutionType('1');
    missed.setClientAutobackupId(mallocMd5String(("missed|" + local).c_str()).c_str());
    ASSERT_EQ(history.addHistoryData(&missed, '1'), kOk);
    ASSERT_EQ(saveBackupHistoryList(&history, accountId().c_str()), kOk);
    // The client ran until the day's start: no scheduled time was missed.
    ActiveTime active(accountId().c_str());
    const QDateTime now = clock.now();
    active.setYear(now.date().year());
    active.setMonth(now.date().month());
    active.setDay(now.date().day());
    active.setHour(now.time().hour());
    active.setMinute(now.time().minute());
    active.setSecond(now.time().second());
    ASSERT_EQ(active.save(), kOk);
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

    // Everything below a stored folder as treeOf shows a local one.
    auto storedTreeOf = [](const std::string& folderId) {
        return svc().withState([&](fake::ServiceState& s) {
            std::map<std::string, std::string> tree;
            const fake::StorageNode* top = s.findNode(folderId);
            if (top == nullptr) return tree;
            const std::string root = s.pathOf(*top) + "/";
            for (const fake::StorageNode* node : s.descendants(folderId)) {
                const std::string relative = s.pathOf(*node).substr(root.size());
                if (node->folder) {
                    tree[relative + "/"] = "";
                } else {
                    tree[relative] = node->content;
                }
            }
            return tree;
        });
    };
    // The folder is on the service as it is on disk, below the destination.
    const std::string stored = childId(childId("", kBackupArea), kBackupSourceName);
    ASSERT_FALSE(stored.empty()) << requestLog();
    EXPECT_EQ(storedTreeOf(stored), treeOf(backupSource()));
    EXPECT_EQ(requestsTo("POST", "/service/qvd/autobackup/end"), tries);

    // The run first in the history on disk (yesterday's missed run below
    // it), completed, started by the schedule.
    HistoryList history;
    ASSERT_EQ(getBackupHistoryList(&history, accountId().c_str(), -1, 0), kOk);
    ASSERT_EQ(history.getCount(), 2);
    EXPECT_EQ(history.getHistoryData(1)->getStatus(), '3');
    const HistoryData* run = history.getHistoryData(0);
    EXPECT_EQ(run->getStatus(), '1');
    EXPECT_EQ(run->getExecutionType(), '1');
    EXPECT_EQ(std::string(run->getFromFolder()), backupSource());
    // Every entry counts, folders too: three files and two folders.
    EXPECT_EQ(run->getFileCount(), 5);
}

// Before noon the history offers to run yesterday's missed backup again:
// the confirmation names the destination on the service; the user cancels
// and nothing starts.
void WorkingDay::backupRerunAsked(Client& client) {
    SCOPED_TRACE("rerun asked");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->menus.tmiHistory->trigger();
    const auto backups = std::dynamic_pointer_cast<QVDBackupStateWindowController>(
        browser->childScreen(browser::GroupAScreen::BackupState));
    ASSERT_NE(backups, nullptr);
    ASSERT_TRUE(waitFor([&] { return backups->isVisible() && !backups->isLoading(); }));
    ASSERT_EQ(backups->rowPanels().size(), 1u);
    EXPECT_TRUE(backups->detailButtons().empty()) << "a run that did not run has no detail";
    ASSERT_EQ(backups->rerunButtons().size(), 1u);

    const int asked = requestsTo("GET", "/service/qvd/file/" + childId("", kBackupArea));
    QTest::mouseClick(backups->rerunButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return backups->confirmations().size() == 1u && !backups->isOpeningConfirmation(); }))
        << requestLog() << " prompts " << prompter.count();
    EXPECT_GT(requestsTo("GET", "/service/qvd/file/" + childId("", kBackupArea)), asked);
    const auto dialog = backups->confirmations().begin()->second;
    EXPECT_EQ(dialog->lblServerFileExistsCheck->text(), QStringLiteral("しない"));
    EXPECT_TRUE(dialog->lblToFolderPath->text().contains(QString::fromUtf8(kBackupArea)))
        << dialog->lblToFolderPath->text().toStdString();
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(backups->confirmations().empty());
    EXPECT_FALSE(client.app->isBackuping());

    backups->closeSelf();
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::BackupState) == nullptr; }));
    EXPECT_EQ(prompter.count(), 0);
}

}  // namespace tenmori::day
