#pragma once

// What the restore tests share: a backed-up folder on the stand-in with a
// restore point, a restore history holding the run's entry, and a run of
// the engine against it.

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "api/ApiFixture.h"
#include "backup/RestoreManagement.h"
#include "backup/RestoreRun.h"
#include "backup/RunStateWindowController.h"
#include "browser/EngineFixture.h"
#include "common/EventWait.h"
#include "core/BackupFileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "platform/ui/Prompter.h"
#include "storage/HistoryDetailFiles.h"

namespace tenmori::test {

// The date of the restore points the fixture takes.
inline constexpr const char* kRestorePointDate = "2024/05/01 10:00:00";
inline constexpr const char* kRestorePointDigits = "20240501100000";

class RestoreRunFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        folderId = addFolder("", "backup-top");
    }

    void TearDown() override {
        // The run windows' readers may outlive their windows: they use the
        // records this fixture owns until they end.
        EXPECT_TRUE(spinUntil([] { return RunStateWindowController::detailLoadsAtWork() == 0; }, 60000));
        // So do the page requests that ended runs left to end on their own.
        EXPECT_TRUE(spinUntil([] { return RestoreRun::pageRequestsAtWork() == 0; }, 60000));
        EngineFixture::TearDown();
    }

    // A file below `parentId` with its stored times.
    static std::string addTimedFile(const std::string& parentId, const std::string& name, const std::string& content,
                                    int64_t mtime) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& node = s.addFile(parentId, name, content);
            node.fileType = '9';
            node.atime = mtime + 7;
            node.mtime = mtime;
            return node.id;
        });
    }

    // Records the folder as it stands now as the restore point.
    void takePoint() {
        svc().withState([&](fake::ServiceState& s) {
            fake::takeStorageRestorePoint(s, folderId, kRestorePointDate);
            return 0;
        });
    }

    // A restore point of hand-made entries (relative paths as the service sends them).
    void takePointOf(const std::vector<fake::RestoreEntry>& entries) {
        svc().withState([&](fake::ServiceState& s) {
            fake::RestorePoint point;
            point.folderId = folderId;
            point.targetDate = kRestorePointDate;
            point.entries = entries;
            s.restorePoints.push_back(point);
            return 0;
        });
    }

    // The history entry of a new run into `toFolder`, at the front of the history.
    HistoryData* addRun(const std::string& toFolder) {
        HistoryData record;
        record.setStartAt(("20240601" + std::to_string(100000 + runs_++)).c_str());
        record.setFromFolder("/backup-top");
        record.setFromFileId(folderId.c_str());
        record.setFolderFlg('1');
        record.setToFolder(toFolder.c_str());
        record.setStatus('0');
        record.setExecutionType('2');
        record.setTargetDate(kRestorePointDigits);
        record.setDownloadNotExistFile(true);
        std::string id;
        record.makeClientRestoreId(&id);
        record.setClientRestoreId(id.c_str());
        history.addHistoryData(&record, '1');
        return history.getHistoryData(0);
    }

    RestoreRunRecords records() {
        RestoreRunRecords r;
        r.loginData = &login_;
        r.connectSettings = &settings_;
        r.clientData = &client_;
        r.restoreHistoryList = &history;
        r.forceLogout = &forceLogout;
        return r;
    }

    // Runs the engine on the entry to its end.
    std::shared_ptr<RestoreRun> runToEnd(const HistoryData& record) {
        std::shared_ptr<RestoreRun> run = RestoreRun::create(records(), record);
        run->asyncRestore();
        EXPECT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
        return run;
    }

    // The run's detail file as written.
    std::unique_ptr<BackupFileList> detailOf(const HistoryData& record) const {
        auto list = std::make_unique<BackupFileList>();
        EXPECT_EQ(getRestoreHistoryDetailList(list.get(), accountId_.c_str(), record.getClientRestoreId(), -1, -1),
                  kOk);
        return list;
    }

    static std::string makeLocalFolder(const std::string& name) {
        const std::string path = std::filesystem::temp_directory_path().string() + "/" + name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }

    static int64_t mtimeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
    }

    PauseRecorder noPauses;  // retries without the 5 s pause
    std::string folderId;
    HistoryList history;
    std::atomic<bool> forceLogout{false};

private:
    int runs_ = 0;
};

// The restore registry of a session on the fixture's records, and the
// prompts the screens show.
class RestoreRegistryFixture : public RestoreRunFixture {
protected:
    void SetUp() override {
        RestoreRunFixture::SetUp();
        registry = RestoreManagement::make();
        registry->setLoginData(&login_);
        registry->setConnectSettings(&settings_);
        registry->setClientData(&client_);
        registry->setForceLogout(&forceLogout);
        registry->setRestoreHistoryList(&history);
    }
    void TearDown() override {
        registry->dispose();
        registry.reset();
        settleEvents();
        RestoreRunFixture::TearDown();
    }

    RecordingPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    std::shared_ptr<RestoreManagement> registry;
};

}  // namespace tenmori::test
