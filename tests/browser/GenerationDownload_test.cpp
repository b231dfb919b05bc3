// Downloads of an earlier state through the browser against the stand-in:
// a stored generation of a file, or a restore point of a backed-up item,
// chosen in the two-step settings screen, saved into a local folder next
// to what is there, byte for byte as the service held it then.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiSecurity.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/StoredItemsSupport.h"
#include "browser/dialogs/QVDGenerationDownloadSettings2WindowController.h"
#include "browser/dialogs/QVDGenerationDownloadSettingsWindowController.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "platform/ui/FolderPicker.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"

namespace tenmori {
namespace {

using test::formValue;
using test::requestsWith;
using test::storedFile;
using test::storedRecord;

constexpr const char kPointDate[] = "2024/05/06 07:08:09";

class GenerationDownloadTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        client_ = std::make_unique<test::LoggedInClient>();
        browser_ = client_->lastBrowser();
        ASSERT_NE(client_->browser(), nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
        for (const char* worker : {"getFileDetail", "generationDownload", "download"}) browser_->runReal(worker);
        myFolder_ = client_->app->records().myfolderData->getFileId();
        accountId_ = svc().withState(
            [](fake::ServiceState& s) { return s.findAccountByLoginId(fake::kSampleLoginId)->accountId; });
        svc().clearRequests();
    }
    void TearDown() override {
        if (browser_ != nullptr) {
            test::spinUntil([&] {
                const BrowserWorkers& w = *browser_->workers();
                return !w.getFileDetail.busy && !w.download.busy && !w.getRestoreFileList.busy;
            });
        }
        browser_.reset();
        client_.reset();
    }

    QVDGenerationDownloadSettingsWindowController* step1() const {
        return dynamic_cast<QVDGenerationDownloadSettingsWindowController*>(
            browser_->generationDownloadSettingsScreen().get());
    }
    // Puts the item into the list and selects it alone, as the user does
    // before the command.
    void selectInList(const FileData& record) {
        ImageList images;
        ASSERT_EQ(browser_->addListViewItem(browser_->views.arrayController, browser_->views.lvIconFileList,
                                            browser_->views.lvListFileList, &images, &record),
                  0);
        QVDListViewItem* item = browser_->views.arrayController->findItem(record.getFileId());
        ASSERT_NE(item, nullptr);
        browser_->views.arrayController->selectItem(item);
    }
    // Answers the settings screen once it runs: the entry at `index`, Next,
    // the folder, Download. Renders both steps on the way when `shots`.
    void chooseAndDownload(int index, const std::string& folder, bool shots = false) {
        test::answerNextModal([this, index, folder, shots](QWidget*) {
            QVDGenerationDownloadSettingsWindowController* first = step1();
            ASSERT_NE(first, nullptr);
            ASSERT_TRUE(test::spinUntil([&] { return !first->checkSecurityFolderAccessIsBusy(); }));
            seenChoices_.clear();
            for (int i = 0; i < first->cmbRestorePoint->count(); ++i) {
                seenChoices_.push_back(first->cmbRestorePoint->itemText(i).toStdString());
            }
            // Next waits for a choice.
            EXPECT_FALSE(first->btnNext->isEnabled());
            first->cmbRestorePoint->setCurrentIndex(index);
            EXPECT_TRUE(first->btnNext->isEnabled());
            if (shots) test::renderShot(first->window(), "generation_download_step1");
            first->btnNext->click();
            QVDGenerationDownloadSettings2WindowController* second = first->generationDownloadSettings2Screen();
            ASSERT_NE(second, nullptr);
            EXPECT_FALSE(second->btnDownload->isEnabled());
            picker_.answerNext(QString::fromStdString(folder));
            second->btnSelectFolder->click();
            EXPECT_TRUE(second->btnDownload->isEnabled());
            if (shots) test::renderShot(second->window(), "generation_download_step2");
            second->btnDownload->click();
        });
    }
    // The screen has closed and the browser has reacted, and the workers
    // it started have ended.
    bool downloadFinished() {
        return test::spinUntil(
            [&] {
                const BrowserWorkers& w = *browser_->workers();
                return browser_->generationDownloadSettingsScreen() == nullptr && !w.getFileDetail.busy &&
                       !w.getRestoreFileList.busy && !w.download.busy;
            },
            20000);
    }
    bool started(const std::string& prefix) {
        for (const std::string& entry : browser_->gate->startedNow()) {
            if (entry.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // A file of the security area of the account, with a restore point that
    // holds `then`; the file holds `now` afterwards.
    std::string backedUpFile(const std::string& name, const std::string& then, const std::string& now) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::SecurityNode& pc = s.security.add("", "PC-01", true, accountId_);
            pcId_ = pc.id;
            fake::SecurityNode& file = s.security.add(pcId_, name, false, accountId_, then);
            const std::string id = file.id;
            fake::takeSecurityRestorePoint(s, id, kPointDate);
            s.security.find(id)->content = now;
            return id;
        });
    }
    // The record the browser holds for an item of the area, with its folder.
    std::shared_ptr<FileData> securityRecord(const std::string& id, bool withParent = true) {
        const ClientRecords& r = client_->app->records();
        auto record = std::make_shared<FileData>();
        EXPECT_EQ(api::getSecuritybackupFileDetail(record.get(), r.connectSettings.get(), r.clientData.get(),
                                                   r.loginData.get(), r.loginData->getSessionId(), id.c_str()),
                  0);
        // As the browser lists a backed-up file of the area.
        record->setFileType('9');
        record->setStorageSubFolder('4');
        if (withParent && id != pcId_) record->setParentFileData(securityRecord(pcId_, false).get());
        return record;
    }

    std::unique_ptr<test::LoggedInClient> client_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
    std::string myFolder_;
    std::string accountId_;
    std::string pcId_;
    RecordingFolderPicker picker_;
    ScopedFolderPicker pickerSeam_{picker_};
    std::vector<std::string> seenChoices_;
};

// The third of three generations: the file detail opens the screen with
// the three dates, the chosen one goes to the engine as generation 3 in
// its own size, and lands beside the file of the same name already there.
TEST_F(GenerationDownloadTest, TheChosenGenerationIsSavedBesideWhatIsThere) {
    const std::string file = storedFile(myFolder_, "report.xlsx", "current");
    std::string third = "generation three ";
    for (int i = 0; i < 2000; ++i) third += static_cast<char>(i % 256);
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(file)->generations = {"first", "second one", third};
        return 0;
    });
    const auto record = storedRecord(file);
    selectInList(*record);
    test::TempDir chosen;
    test::writeWholeFile(chosen.file("report.xlsx"), "mine");

    chooseAndDownload(2, chosen.path(), true);
    ASSERT_EQ(browser_->asyncGetFileDetail(record.get(), 3), 0);
    ASSERT_TRUE(test::spinUntil([&] { return started("generationDownload:"); }, 20000));
    ASSERT_TRUE(downloadFinished());

    EXPECT_EQ(seenChoices_.size(), 3u);
    EXPECT_EQ(test::readWholeFile(chosen.file("report-1.xlsx")), third);
    EXPECT_EQ(test::readWholeFile(chosen.file("report.xlsx")), "mine");
    const auto downloads = requestsWith("GET", "/service/qvd/file/" + file + "/download");
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(formValue(downloads.back().query, "generation_number"), "3");
    const std::vector<std::string> started = browser_->gate->startedNow();
    EXPECT_EQ(started.back(), "generationDownload: report.xlsx size=" + std::to_string(third.size()));
    EXPECT_TRUE(client_->prompter.codes().empty());
    EXPECT_FALSE(browser_->generationDownloadFlg());
    EXPECT_EQ(browser_->generationDownloadSettingsScreen(), nullptr);
}

// A file without stored generations: 1034, and no screen opens.
TEST_F(GenerationDownloadTest, AFileWithoutGenerationsIsTold) {
    const auto record = storedRecord(storedFile(myFolder_, "new.txt", "only now"));
    ASSERT_EQ(browser_->asyncGetFileDetail(record.get(), 3), 0);
    ASSERT_TRUE(downloadFinished());
    EXPECT_EQ(client_->prompter.codes(), std::vector<int>{kErrNoRestorableGeneration});
    EXPECT_EQ(browser_->generationDownloadSettingsScreen(), nullptr);
    EXPECT_TRUE(requestsWith("GET", "/service/qvd/file/[^/]+/download").empty());
}

// Restore points ask the service first whether the account may use the
// security folder, in connection modes '1' and '4' only; without access the
// screen tells 1135 and closes.
TEST_F(GenerationDownloadTest, RestorePointsCheckTheSecurityFolderAccess) {
    struct Case {
        const char* what;
        char authMode;
        char access;
        bool checks;
        bool refused;
    };
    const Case cases[] = {
        {"mode 1 with access", '1', '1', true, false},
        {"mode 4 without access", '4', '0', true, true},
        {"mode 2 without access", '2', '0', false, false},
    };
    const std::string id = backedUpFile("plan.txt", "then", "now");
    const auto record = securityRecord(id);
    RestorePointList points;
    RestorePointData point;
    point.setTargetDate("20240506070809");
    points.addRestorePointData(&point);
    point.setTargetDate("20240401000000");
    points.addRestorePointData(&point);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->app->records().connectSettings->setAuthMode(c.authMode);
        svc().withState([&](fake::ServiceState& s) {
            s.findAccountByLoginId(fake::kSampleLoginId)->securityFolderAccess = c.access;
            return 0;
        });
        // The answer comes late enough to see the screen while it waits.
        fake::Fault slow;
        slow.stallBeforeHeaders = std::chrono::milliseconds(300);
        svc().injectFault("/service/qvd", 1, slow);
        client_->prompter.clear();
        svc().clearRequests();
        bool sawOverlay = false;
        std::vector<std::string> choices;
        test::answerNextModal([&](QWidget*) {
            QVDGenerationDownloadSettingsWindowController* first = step1();
            ASSERT_NE(first, nullptr);
            sawOverlay = first->checkSecurityFolderAccessIsBusy();
            ASSERT_TRUE(test::spinUntil([&] { return !first->checkSecurityFolderAccessIsBusy(); }));
            if (first->isClosed()) return;
            for (int i = 0; i < first->cmbRestorePoint->count(); ++i) {
                choices.push_back(first->cmbRestorePoint->itemText(i).toStdString());
            }
            first->btnPrev->click();
        });
        EXPECT_EQ(browser_->openGenerationDownloadSettingsScreen(record.get(), points), 0);
        ASSERT_TRUE(downloadFinished());
        svc().clearFaults();
        EXPECT_EQ(requestsWith("GET", "/service/qvd").size(), c.checks ? 1u : 0u);
        EXPECT_EQ(sawOverlay, c.checks);
        if (c.refused) {
            EXPECT_EQ(client_->prompter.codes(), std::vector<int>{kErrSecurityAreaRestricted});
            EXPECT_TRUE(choices.empty());
        } else {
            EXPECT_TRUE(client_->prompter.codes().empty());
            EXPECT_EQ(choices,
                      (std::vector<std::string>{"2024年05月06日 07時08分 時点", "2024年04月01日 00時00分 時点"}));
        }
        EXPECT_EQ(browser_->generationDownloadSettingsScreen(), nullptr);
        EXPECT_FALSE(browser_->workers()->getRestoreFileList.busy);
        EXPECT_FALSE(browser_->workers()->download.busy);
    }
}

// A restore point of a backed-up file: the restore file list of that date,
// then the download at that date, saved byte for byte as the point held it.
TEST_F(GenerationDownloadTest, ARestorePointIsSavedAsItWasThen) {
    client_->app->records().loginData->setPlan('2');
    const std::string then = std::string("as it was ") + std::string(3000, 'x');
    const std::string id = backedUpFile("plan.txt", then, "changed since");
    const auto record = securityRecord(id);
    selectInList(*record);
    RestorePointList points;
    RestorePointData point;
    point.setTargetDate("20240506070809");
    points.addRestorePointData(&point);
    test::TempDir chosen;

    chooseAndDownload(0, chosen.path());
    EXPECT_EQ(browser_->openGenerationDownloadSettingsScreen(record.get(), points), 0);
    ASSERT_TRUE(test::spinUntil([&] { return !requestsWith("GET", ".*/download").empty(); }, 20000));
    ASSERT_TRUE(downloadFinished());

    EXPECT_EQ(test::readWholeFile(chosen.file("plan.txt")), then);
    const auto lists = requestsWith("GET", "/service/qvd/securitybackup/" + id + "/restore");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(formValue(lists.front().query, "target_date"),
              formValue(requestsWith("GET", ".*/download").back().query, "target_date"));
    EXPECT_TRUE(client_->prompter.codes().empty());
}

// A restore-point download that cannot start: a restore list the service
// refuses shows a downloading window with one failed download (and when the
// session has ended the browser closes without a further message); a
// hand-over refused because an upload runs is shown. Nothing is fetched.
TEST_F(GenerationDownloadTest, ARestorePointDownloadThatCannotStartIsShown) {
    struct Case {
        const char* what;
        int listStatus;  // 0: the list is given
        int listError;
        std::vector<int> shown;
        size_t downloadingWindows;
        bool closes;
    };
    const Case cases[] = {
        {"the list is refused", 404, -1, {}, 1, false},
        {"an upload runs", 0, -1, {kErrUploadInProgress}, 0, false},
        {"the session has ended", 401, 67, {}, 1, true},  // last: the browser closes
    };
    client_->app->records().loginData->setPlan('2');
    const std::string id = backedUpFile("plan.txt", "then", "now");
    const auto record = securityRecord(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->prompter.clear();
        svc().clearRequests();
        const size_t windowsBefore = browser_->downloadingScreenList()->size();
        if (c.listStatus != 0) {
            fake::Fault refused;
            refused.status = c.listStatus;
            refused.errorCode = c.listError;
            svc().injectFault("/service/qvd/securitybackup/" + id + "/restore", 1, refused);
        } else {
            browser_->workers()->upload.busy = true;
        }
        test::TempDir chosen;
        ASSERT_EQ(browser_->asyncGetRestoreFileList(record.get(), {BrowserItem::fromFileData(*record)}, chosen.path(),
                                                    id, "20240506070809"),
                  0);
        ASSERT_TRUE(downloadFinished());
        browser_->workers()->upload.busy = false;
        svc().clearFaults();
        EXPECT_EQ(client_->prompter.codes(), c.shown);
        EXPECT_TRUE(requestsWith("GET", ".*/download").empty());
        if (c.closes) {
            EXPECT_TRUE(test::spinUntil([&] { return browser_->isClosed(); }));
        } else {
            EXPECT_FALSE(browser_->isClosed());
            EXPECT_EQ(browser_->downloadingScreenList()->size() - windowsBefore, c.downloadingWindows);
        }
    }
}

}  // namespace
}  // namespace tenmori
