// The working day's backup steps: a local folder is configured for the
// automatic backup before the day starts; at its scheduled minute the
// schedule starts its run through the session's registry, the user asks to
// quit while it runs and is asked about the backup, and the run leaves the
// folder on the service byte for byte and one completed run in the history.
#include <atomic>

#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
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

}  // namespace tenmori::day
