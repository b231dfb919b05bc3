#pragma once

// What the backup run tests share: a logged-in account on the stand-in with
// a destination folder, the session's records a run is handed, local trees,
// and runs started and waited for, with their GUI steps either on the event
// loop or run by the test itself.

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backup/BackupRun.h"
#include "backup/RunStateWindowController.h"
#include "browser/EngineFixture.h"
#include "common/EventWait.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Md5.h"
#include "fakeservice/ServiceState.h"
#include "platform/ui/Prompter.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/SessionContext.h"

namespace tenmori::test {

// The add date of the backed-up folder in the tests.
inline constexpr char kBackupAddDate[] = "20240101090000";
inline constexpr char kBackupUploadPath[] = "/service/qvd/autobackup/[^/]+/upload";
inline constexpr char kFolderCreatePath[] = "/service/qvd/folder/[^/]+";

// Writes a tree below `root`: "/" makes a folder, anything else a file.
inline void writeBackupTree(const std::string& root, const TreeMap& tree) {
    for (const auto& [path, content] : tree) {
        if (content == "/") {
            std::filesystem::create_directories(root + path);
        } else {
            std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
            writeWholeFile(root + path, content);
        }
    }
}

// Sets a file's modification time (and access time) to `seconds`.
inline void setFileTime(const std::string& path, int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// GUI steps of a run kept for the test to run: a run without an event loop
// (or with one that must not run them yet).
class HeldSteps {
public:
    BackupRun::Poster poster() {
        return [this](std::function<void()> step) {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
            changed_.notify_all();
        };
    }
    // Runs the steps held so far, in order; how many ran.
    int runAll() {
        std::deque<std::function<void()>> steps;
        {
            std::lock_guard lock(mutex_);
            steps.swap(steps_);
        }
        for (auto& step : steps) step();
        return static_cast<int>(steps.size());
    }
    // Waits until `count` steps are held (at most 60 s).
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return steps_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> steps_;
};

class BackupRunFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        destinationId = addFolder("", "バックアップ先");
        backupSettings = std::make_unique<BackupSettings>(accountId_.c_str());
        backupSettings->setToFolderId(destinationId.c_str());
        backupSettings->setAutoBackupFlg(true);
        backupSettings->setBackupTimingFlg('1');
        history = std::make_unique<HistoryList>();
        prompter_ = std::make_unique<ScopedPrompter>(prompts);
        removeTree(dataFolder() + "/" + accountId_);
    }

    void TearDown() override {
        // The run windows' readers may outlive their windows: they use the
        // records this fixture owns until they end.
        EXPECT_TRUE(spinUntil([] { return RunStateWindowController::detailLoadsAtWork() == 0; }, 60000));
        prompter_.reset();
        EngineFixture::TearDown();
    }

    BackupRunRecords records() {
        BackupRunRecords r;
        r.loginData = &login_;
        r.backupSettings = backupSettings.get();
        r.connectSettings = &settings_;
        r.clientData = &client_;
        r.forceLogout = &forceLogout;
        r.backupHistoryList = history.get();
        r.session = session;
        return r;
    }

    // A run of `folder` in the history, first, as the schedule or the
    // settings window make one.
    HistoryData* addEntry(const std::string& folder, char execution) {
        HistoryData entry;
        const std::string id = mallocMd5String((folder + "|" + std::to_string(++runs_)).c_str());
        entry.setClientAutobackupId(id.c_str());
        entry.setStartAt("20240115090000");
        entry.setFromFolder(folder.c_str());
        entry.setFromFileId(kBackupAddDate);
        entry.setToFolderId(destinationId.c_str());
        entry.setExecutionType(execution);
        entry.setStatus('0');
        history->addHistoryData(&entry, '1');
        return history->getHistoryData(0);
    }

    // A started run of `folder`; its GUI steps go to `steps` when given,
    // else to the event loop.
    std::shared_ptr<BackupRun> start(const std::string& folder, char execution, HeldSteps* steps = nullptr) {
        HistoryData* entry = addEntry(folder, execution);
        std::shared_ptr<BackupRun> run = BackupRun::initWithParam(entry, execution);
        run->setRecords(records());
        if (steps != nullptr) run->setPoster(steps->poster());
        run->setBackupCompletedEvent([this](const QVariant&) { ++completedEvents; }, QVariant());
        run->exec();
        return run;
    }

    // Waits until the run has ended (the event loop running meanwhile).
    static bool finish(const std::shared_ptr<BackupRun>& run, int limitMs = 60000) {
        return spinUntil([&] { return !run->isBusy(); }, limitMs);
    }

    // A whole run of `folder` through the event loop.
    std::shared_ptr<BackupRun> runBackup(const std::string& folder, char execution = '2') {
        std::shared_ptr<BackupRun> run = start(folder, execution);
        EXPECT_TRUE(finish(run));
        return run;
    }

    // Writes a finished earlier run of `folder` as the client leaves one: the
    // folder as it is now, each entry with the status `statusOf` gives it,
    // the files in reverse listing order when `reverseFiles` (a listing order
    // that changed since). The run is added last (the oldest) to the history,
    // which is saved. Its client autobackup id.
    std::string writeEarlierRun(const std::string& folder, const std::function<char(const BackupFileData&)>& statusOf,
                                bool reverseFiles = false) {
        FileList folders;
        FileList files;
        ErrorInfo info;
        getFileList(&folders, &files, folder.c_str(), false, true, &info);
        const std::string prefix = std::filesystem::path(folder).parent_path().string();
        BackupFileList list;
        std::vector<BackupFileData> fileEntries;
        for (const FileList* items : {&folders, &files}) {
            for (const auto& item : *items) {
                BackupFileData entry;
                entry.setFromFileData(item.get(), prefix.c_str());
                entry.setStatus(statusOf(entry));
                if (items == &folders) {
                    list.addBackupFileData(&entry);
                } else {
                    fileEntries.push_back(entry);
                }
            }
        }
        if (reverseFiles) std::reverse(fileEntries.begin(), fileEntries.end());
        for (const BackupFileData& entry : fileEntries) list.addBackupFileData(&entry);
        const std::string id = mallocMd5String(("earlier|" + folder + "|" + std::to_string(++runs_)).c_str());
        EXPECT_EQ(saveBackupHistoryDetailList(&list, accountId_.c_str(), id.c_str()), 0);
        HistoryData entry;
        entry.setClientAutobackupId(id.c_str());
        entry.setStartAt("20240110090000");
        entry.setEndAt("20240110091000");
        entry.setFromFolder(folder.c_str());
        entry.setFromFileId(kBackupAddDate);
        entry.setToFolderId(destinationId.c_str());
        entry.setExecutionType('1');
        entry.setStatus('1');
        history->addHistoryData(&entry, '2');
        EXPECT_EQ(saveBackupHistoryList(history.get(), accountId_.c_str()), 0);
        return id;
    }

    // The service loses the folder `id` with all it holds; the folder as it
    // was.
    static fake::StorageNode loseFolder(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode lost = *s.findNode(id);
            s.removeNode(id);
            return lost;
        });
    }
    // The service gives the id of the `lost` folder to a new, empty folder of
    // the same kind at the same place, called `name` (as a service that
    // forgot its folders may).
    static void giveIdAgain(const fake::StorageNode& lost, const std::string& name) {
        svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& made = s.addFileWithId(lost.parentId, lost.id, name, "");
            made.folder = lost.folder;
            made.extension.clear();
            made.thumbUrl = lost.thumbUrl;
            made.fileType = lost.fileType;
            made.storageFolder = lost.storageFolder;
            made.storageSubFolder = lost.storageSubFolder;
            return 0;
        });
    }

    // The run's file list as saved.
    std::unique_ptr<BackupFileList> savedList(const BackupRun& run) const {
        auto list = std::make_unique<BackupFileList>();
        getBackupHistoryDetailList(list.get(), accountId_.c_str(), run.getClientAutobackupId().c_str(), "0", "0", -1,
                                   -1);
        return list;
    }

    // The entry of a run list with that path below the source's parent.
    static const BackupFileData* entryOf(const BackupFileList& list, const std::string& relative) {
        for (const auto& entry : list) {
            if (relative == entry->getFileRelativePath()) return entry.get();
        }
        return nullptr;
    }

    // The names of the files the run's upload requests sent (first chunks).
    static std::vector<std::string> uploadedNames() {
        std::vector<std::string> names;
        for (const auto& request : requestsMatching(kBackupUploadPath)) {
            if (request.header("X-QVD-File-Offset") != "0") continue;
            for (const auto& part : request.parts) {
                if (part.name == "upload_file") names.push_back(part.filename);
            }
        }
        return names;
    }

    // The part of a multipart or the field of a form body of a request.
    static std::string fieldOf(const fake::RecordedRequest& request, const std::string& name) {
        for (const auto& part : request.parts) {
            if (part.name == name) return part.content;
        }
        const std::string key = name + "=";
        size_t at = request.body.find(key);
        if (at == std::string::npos) return "<none>";
        at += key.size();
        return request.body.substr(at, request.body.find('&', at) - at);
    }

    std::string destinationId;
    std::unique_ptr<BackupSettings> backupSettings;
    std::unique_ptr<HistoryList> history;
    std::atomic<bool> forceLogout{false};
    // The session the runs belong to (none unless a test makes one).
    std::shared_ptr<SessionContext> session;
    RecordingPrompter prompts;
    int completedEvents = 0;

private:
    std::unique_ptr<ScopedPrompter> prompter_;
    int runs_ = 0;
};

}  // namespace tenmori::test
