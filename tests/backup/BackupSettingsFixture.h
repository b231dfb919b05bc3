#pragma once

// The backup settings window and the setup steps against the stand-in: the
// session's records handed as the browser and the application hand them, a
// scripted folder picker, and the settings as saved on disk.

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "api/ApiStorage.h"
#include "backup/BackupRegistryFixture.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "common/EventWait.h"
#include "platform/ui/FolderPicker.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"

namespace tenmori::test {

class BackupSettingsFixture : public BackupRegistryFixture {
protected:
    static constexpr char kDestinationName[] = "バックアップ先";
    // Where the stand-in keeps a destination of an account without the
    // security area: in the storage's automatic-backup folder.
    static QString destinationPath(const char* name) {
        return QStringLiteral("/自動バックアップフォルダ/") + QString::fromUtf8(name);
    }

    void SetUp() override {
        BackupRegistryFixture::SetUp();
        // The destination as a setup obtains it: the backup area's default
        // folder of its name.
        ASSERT_EQ(api::setUploadFolder(&destinationId, &settings_, &client_, sessionId_.c_str(), kDestinationName), 0);
        backupSettings->setToFolderId(destinationId.c_str());
        activeTime = std::make_unique<ActiveTime>(accountId_.c_str());
        pickerScope_ = std::make_unique<ScopedFolderPicker>(picker);
    }

    void TearDown() override {
        pickerScope_.reset();
        BackupRegistryFixture::TearDown();
    }

    // The settings of an account that has not been set up yet.
    void startUnconfigured() {
        backupSettings = std::make_unique<BackupSettings>(accountId_.c_str());
        registry->setBackupSettings(backupSettings.get());
    }

    // A window with the session's records, not shown yet.
    template <class Window>
    std::shared_ptr<Window> make() {
        std::shared_ptr<Window> window = makeShared<Window>();
        window->setLoginData(&login_);
        window->setBackupSettings(backupSettings.get());
        window->setConnectSettings(&settings_);
        window->setClientData(&client_);
        window->setForceLogout(&forceLogout);
        window->setActiveTime(activeTime.get());
        window->setBackupHistoryList(history.get());
        window->setBackupManagement(registry.get());
        return window;
    }

    // The settings as the next start reads them.
    std::unique_ptr<BackupSettings> savedSettings() const {
        auto saved = std::make_unique<BackupSettings>(accountId_.c_str());
        EXPECT_EQ(saved->load(), 0);
        return saved;
    }

    // A configured source folder (on disk, below the test's folder).
    std::string addSourceFolder(const std::string& name, const char* addDate = kBackupAddDate) {
        const std::string path = localFolder(name);
        BackupFolderData folder;
        folder.setFolderPath(path.c_str());
        folder.setAddDate(addDate);
        EXPECT_EQ(backupSettings->addBackupFolderData(&folder), 0);
        EXPECT_EQ(backupSettings->save(), 0);
        return path;
    }

    // A fresh local folder below the test program's temporary folder.
    static std::string localFolder(const std::string& name) {
        const std::string path = std::filesystem::temp_directory_path().string() + "/" + name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }

    // Goes on from the source step to the schedule and completes the setup
    // there, its question answered yes.
    void completeFromTheSource(QVDFromFolderInputWindowController* second) {
        second->btnNext_Click();
        QVDBackupTimingInputWindowController* third = second->backupTimingInputScreen();
        ASSERT_NE(third, nullptr);
        prompts.answerNext(true);
        third->btnComplete_Click();
    }

    std::unique_ptr<ActiveTime> activeTime;
    RecordingFolderPicker picker;

private:
    std::unique_ptr<ScopedFolderPicker> pickerScope_;
};

}  // namespace tenmori::test
