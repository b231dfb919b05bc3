#pragma once

// The backup run tests with the registry of the session: runs started,
// shown and cancelled through it, and finished runs written into the
// history as the client leaves them.

#include <QDateTime>
#include <memory>
#include <string>

#include "backup/BackupManagement.h"
#include "backup/BackupRunFixture.h"
#include "backup/QVDBackupState2WindowController.h"
#include "common/EventWait.h"

namespace tenmori::test {

class BackupRegistryFixture : public BackupRunFixture {
protected:
    void SetUp() override {
        BackupRunFixture::SetUp();
        registry = BackupManagement::make();
        registry->setLoginData(&login_);
        registry->setBackupSettings(backupSettings.get());
        registry->setConnectSettings(&settings_);
        registry->setClientData(&client_);
        registry->setForceLogout(&forceLogout);
        registry->setBackupHistoryList(history.get());
    }

    void TearDown() override {
        registry.reset();
        settleEvents();
        BackupRunFixture::TearDown();
    }

    // Starts a run of `folder` through the registry; its completion counts
    // in `completedEvents`.
    HistoryData* startThroughRegistry(const std::string& folder, char execution = '2') {
        HistoryData* entry = addEntry(folder, execution);
        registry->execBackup(
            entry, execution, [this](const QVariant&) { ++completedEvents; }, QVariant());
        return entry;
    }

    // Waits until no run of the registry works.
    bool runsEnded(int limitMs = 60000) {
        return spinUntil(
            [this] {
                for (const auto& window : registry->windows()) {
                    if (window->run() != nullptr && window->run()->isBusy()) return false;
                }
                return true;
            },
            limitMs);
    }

    // A finished run of `folder` with `count` files in the history and its
    // file list on disk: statuses by `statusOf(i)`.
    HistoryData* writeFinishedRun(const std::string& folder, int count,
                                  const std::function<char(int)>& statusOf = nullptr) {
        HistoryData* entry = addEntry(folder, '2');
        BackupFileList list;
        for (int i = 0; i < count; ++i) {
            BackupFileData file;
            const std::string name = "file" + std::to_string(1000 + i) + ".txt";
            file.setFilePath((folder + "/" + name).c_str());
            file.setFileName(name.c_str());
            const std::string relative = "src/" + name;
            file.setFileRelativePath(relative.c_str());
            file.setBackupRelativePath(relative.c_str());
            const char status = statusOf ? statusOf(i) : '1';
            file.setStatus(status);
            if (status == '2') file.setErrorReason('5');
            list.addBackupFileData(&file);
        }
        EXPECT_EQ(saveBackupHistoryDetailList(&list, accountId_.c_str(), entry->getClientAutobackupId()), 0);
        entry->setEndAt("20240115091000");
        entry->setFileCount(count);
        entry->setFileSize(count * 10);
        entry->setStatus('1');
        EXPECT_EQ(saveBackupHistoryList(history.get(), accountId_.c_str()), 0);
        return entry;
    }

    std::shared_ptr<BackupManagement> registry;
};

}  // namespace tenmori::test
