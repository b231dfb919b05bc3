#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "backup/BackupRegistryFixture.h"
#include "core/BackupFolderData.h"
#include "core/Messages.h"
#include "platform/ui/Clock.h"

namespace tenmori {
namespace {

class BackupHousekeepingTest : public test::BackupRegistryFixture {
protected:
    void SetUp() override {
        BackupRegistryFixture::SetUp();
        account = registry->accountFolder();
        ASSERT_FALSE(account.empty());
        std::filesystem::create_directories(account);
    }

    // A run of the folder added at `addDate`, started now, with its run
    // folder (holding its file list) in the account folder.
    std::string runOf(const char* addDate) {
        HistoryData* entry = addEntry("/home/user/" + std::string(addDate), '1');
        entry->setFromFileId(addDate);
        entry->setStartAt(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8().constData());
        const std::string id = entry->getClientAutobackupId();
        std::filesystem::create_directories(account + "/" + id);
        test::writeWholeFile(account + "/" + id + "/QVDBackupHistoryFileList.dat", "list");
        return id;
    }
    bool kept(const std::string& id) const { return std::filesystem::exists(account + "/" + id); }
    // The run's entry in the history.
    HistoryData& entryOf(const std::string& id) const { return *history->findHistoryData('2', id.c_str()); }
    // The UTC midnight starting the day `days` after the run folder's creation day.
    QDateTime midnightAfter(const std::string& id, int days) const {
        const int created = BackupManagement::creationDate(account + "/" + id, entryOf(id).getStartAtTime());
        const QDate day(created / 10000, created / 100 % 100, created % 100);
        return QDateTime(day.addDays(days), QTime(0, 0), Qt::UTC);
    }
    // The run-end pass as a run's end runs it.
    void runEndPass() { registry->deleteLocalFolders(); }
    // The housekeeping's log lines written since `from` (a length of the
    // log), as their message numbers.
    static std::vector<int> housekeepingLines(size_t from) {
        const std::string text = logText().substr(std::min(from, logText().size()));
        std::vector<std::pair<size_t, int>> found;
        for (int code = 1501; code <= 1504; ++code) {
            const std::string message = code == 1502 ? "MIPCZ052" : getInfoMessage(code);
            for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) {
                found.emplace_back(at, code);
            }
        }
        std::sort(found.begin(), found.end());
        std::vector<int> codes;
        for (const auto& [at, code] : found) codes.push_back(code);
        return codes;
    }
    void configure(const char* path, const char* addDate) {
        BackupFolderData folder;
        folder.setFolderPath(path);
        folder.setAddDate(addDate);
        backupSettings->addBackupFolderData(&folder);
    }

    std::string account;
};

// The run-end pass removes the run folders of the ending run's source folder
// from the UTC day 90 days after their creation on, by UTC calendar days:
// one second before that day they stay, at its first second they go.
TEST_F(BackupHousekeepingTest, RunFoldersGoOnTheNinetiethUtcDay) {
    const std::string id = runOf("20240101090000");
    const struct {
        int days;
        int secondsAfterMidnight;
        bool kept;
    } cases[] = {{89, 0, true}, {90, -1, true}, {90, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + "/" + std::to_string(c.secondsAfterMidnight));
        RecordingClock clock(midnightAfter(id, c.days).addSecs(c.secondsAfterMidnight).toLocalTime());
        ScopedClock installed(clock);
        registry->addHistoryMergedPath(&entryOf(id));
        runEndPass();
        EXPECT_EQ(kept(id), c.kept);
    }
}

// Whichever run ends, the run-end pass cleans the source folder started
// last; after a released-folder pass (and before any start) there is none
// until the next start, and the pass only writes its closing line. Folders
// that are no run's stay, however old.
TEST_F(BackupHousekeepingTest, TheRunEndPassCleansTheFolderStartedLast) {
    constexpr char kA[] = "20240101090000";
    constexpr char kB[] = "20240202090000";
    configure("/home/user/a", kA);
    configure("/home/user/b", kB);
    std::filesystem::create_directories(account + "/not-a-run");
    struct Case {
        const char* name;
        std::vector<const char*> started;  // add dates, in the order their runs started
        bool releasedPassBefore;
        bool keptA;
        bool keptB;
        std::vector<int> logged;
    };
    // The first row runs on the registry as a login makes it.
    const Case cases[] = {
        {"nothing started since the login", {}, false, true, true, {1504}},
        {"b started last, a ends", {kA, kB}, false, true, false, {1501, 1502, 1504}},
        {"a started last, b ends", {kB, kA}, false, false, true, {1501, 1502, 1504}},
        {"after a released-folder pass", {kA, kB}, true, true, true, {1504}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = runOf(kA);
        const std::string b = runOf(kB);
        RecordingClock clock(midnightAfter(a, 100));
        ScopedClock installed(clock);
        for (const char* addDate : c.started) {
            registry->addHistoryMergedPath(&entryOf(addDate == kA ? a : b));
        }
        if (c.releasedPassBefore) registry->nolinkBackupFolderDataDelete();
        const size_t logged = logText().size();
        runEndPass();
        EXPECT_EQ(kept(a), c.keptA);
        EXPECT_EQ(kept(b), c.keptB);
        EXPECT_EQ(housekeepingLines(logged), c.logged);
        EXPECT_TRUE(std::filesystem::exists(account + "/not-a-run"));
    }
}

// Once no run is left: the merged list of a folder no longer configured
// goes at once, a configured folder's stays; the released folder's run
// folders go only when old enough; the history keeps every run.
TEST_F(BackupHousekeepingTest, AReleasedFoldersMergedListGoesAtOnce) {
    configure("/home/user/kept", "20240101090000");
    const std::string keptRun = runOf("20240101090000");
    const std::string releasedRun = runOf("20240303090000");
    const std::string keptList = account + "/QVDBackupHistoryFileMergedList_20240101090000.dat";
    const std::string releasedList = account + "/QVDBackupHistoryFileMergedList_20240303090000.dat";
    test::writeWholeFile(keptList, "m");
    test::writeWholeFile(releasedList, "m");

    registry->nolinkBackupFolderDataDelete();
    EXPECT_TRUE(std::filesystem::exists(keptList));
    EXPECT_FALSE(std::filesystem::exists(releasedList));
    EXPECT_TRUE(kept(releasedRun));

    RecordingClock clock(midnightAfter(releasedRun, 90));
    ScopedClock installed(clock);
    registry->nolinkBackupFolderDataDelete();
    EXPECT_FALSE(kept(releasedRun));
    EXPECT_TRUE(kept(keptRun));
    EXPECT_EQ(history->getCount(), 2);
}

// A link inside a run folder goes with the folder; what it leads to stays.
TEST_F(BackupHousekeepingTest, ALinkInARunFolderGoesButNotItsTarget) {
    const std::string id = runOf("20240101090000");
    test::TempDir outside;
    test::writeWholeFile(outside.file("keep.txt"), "keep");
    ASSERT_EQ(::symlink(outside.path().c_str(), (account + "/" + id + "/link").c_str()), 0);
    RecordingClock clock(midnightAfter(id, 91));
    ScopedClock installed(clock);
    registry->addHistoryMergedPath(&entryOf(id));
    runEndPass();
    EXPECT_FALSE(kept(id));
    EXPECT_EQ(test::readWholeFile(outside.file("keep.txt")), "keep");
}

}  // namespace
}  // namespace tenmori
