#pragma once

// The application as the MyNumber screens see it, for the tests: it records
// the CSV output screens it was asked to open and the states of its CSV
// progress windows, and opens the output screen from the MyNumber table as
// the real application does (modally, refusing a second one with 1148).

#include <QPointF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberScreens.h"
#include "ui/ApplicationDelegate.h"
#include "ui/MyNumberCsvOutputScreen.h"
#include "ui/QVDCommon.h"
#include "ui/QVDExWindowController.h"

namespace tenmori::test {

class RecordingApplication : public ApplicationDelegate {
public:
    struct CsvOpening {
        std::vector<std::string> userIds;
        int allTargetCnt = 0;
    };

    RecordingApplication() { setApplicationDelegate(this); }
    ~RecordingApplication() override { setApplicationDelegate(nullptr); }
    RecordingApplication(const RecordingApplication&) = delete;
    RecordingApplication& operator=(const RecordingApplication&) = delete;

    void setManualBackupData(const FileData*) override {}
    FileData* getManualBackupData() const override { return nullptr; }
    // The sizes of the manual-backup folder lists the screens handed over.
    void setManualBackupList(const FileList* list) override {
        manualBackupLists.push_back(list != nullptr ? list->getCount() : -1);
    }
    std::vector<int64_t> manualBackupLists;
    FileList* getManualBackupList() const override { return nullptr; }
    void setAutoBackupList(const FileList*) override {}
    int gotoFileId(const char* fileId) override {
        shownFolders.emplace_back(fileId);
        return 0;
    }
    void setMyNumberAuth(char authority) override { authorities.push_back(authority); }
    char getMyNumberAuth() const override { return authorities.empty() ? '1' : authorities.back(); }
    bool isBackuping() const override { return false; }
    void dispTransmittingIcon() override {}
    void dispNormalIcon() override {}
    void openZARG0280NoticeForm(const CsvSaveInfo&) override {}
    int makeCsvDownloadingScreenList() override { return 0; }
    void openCsvDownloadingScreen() override { progress.push_back(1); }
    void changeCsvDownloadingScreen(int state) override { progress.push_back(state); }
    int closeCsvDownloadingScreen(const QString&) override { return 0; }
    void closeCsvDownloadingScreen() override {}
    void backupRunEnded() override {}
    int asyncOutputFile() override { return 0; }

    // Records the opening; with `openScreen` set, opens the real screen as
    // the application does and runs it modally (`whileModal` acts on it).
    // The folders the storage browser was asked to show.
    std::vector<std::string> shownFolders;

    void openZARP0240Window(const std::vector<std::string>& userIdList, int allTargetCnt,
                            const QPointF& location) override {
        csvOpenings.push_back({userIdList, allTargetCnt});
        if (!openScreen) return;
        if (csvScreen != nullptr && !csvScreen->isClosed()) {
            QVDCommon::displayError(kErrDownloadInProgress);
            return;
        }
        csvScreen = MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0240);
        auto* screen = dynamic_cast<MyNumberCsvOutputScreen*>(csvScreen.get());
        if (screen == nullptr) return;
        if (records) records(*csvScreen);
        csvScreen->setLocation(location);
        screen->setUserIdList(userIdList);
        screen->setTargetCnt(allTargetCnt);
        csvScreen->showSelf();
        if (whileModal)
            QMetaObject::invokeMethod(
                csvScreen.get(), [this] { whileModal(*csvScreen); }, Qt::QueuedConnection);
        csvScreen->beginModal();
    }

    std::vector<char> authorities;
    std::vector<int> progress;  // 1 opened, 4 failed, 5 saved
    std::vector<CsvOpening> csvOpenings;
    bool openScreen = false;
    std::function<void(QVDExWindowController&)> records;
    std::function<void(QVDExWindowController&)> whileModal;
    std::shared_ptr<QVDExWindowController> csvScreen;
};

}  // namespace tenmori::test
