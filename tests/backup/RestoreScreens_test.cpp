// The restore registry, the run window and the wizard, offscreen against
// the stand-in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <filesystem>

#include "backup/QVDRestoreSettings2WindowController.h"
#include "backup/QVDRestoreSettings3WindowController.h"
#include "backup/RestoreManagement.h"
#include "backup/RestoreRunFixture.h"
#include "browser/BrowserTestSupport.h"
#include "common/EventWait.h"
#include "core/RestorePointList.h"
#include "platform/ui/FolderPicker.h"
#include "platform/ui/Prompter.h"
#include "storage/HistoryFiles.h"
#include "ui/QVDButton.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

namespace fs = std::filesystem;

class RestoreScreensTest : public RestoreRegistryFixture {
protected:
    // Holds every download until `release` is set.
    void holdDownloads(std::atomic<bool>* release) {
        // The fault stores the address of the caller's flag, so the flag has to stay alive for as
        // long as a download may still be held.
        fake::Fault hold;
        hold.holdUntil = release;
        svc().injectFault("/service/qvd/autobackup/.*/download", 1000, hold);
    }

    // A run counts as ended once the registry lists no run window, so a window closed early also
    // satisfies this while its run still works. Such a test has to wait on the run itself.
    bool runsEnded() {
        return spinUntil([this] { return registry->getRestoreState2WindowControllerList().empty(); }, 30000);
    }
};

// Follows the mode of one id through its life: '2' while it runs, '3' once cancelled but not yet
// over, '0' after the registry has dropped it.
TEST_F(RestoreScreensTest, TheRegistryRunsOneWindowPerIdAndForgetsItOnceHidden) {
    addTimedFile(folderId, "a.txt", "aaa", 1500000000);
    takePoint();
    std::atomic<bool> release{false};
    holdDownloads(&release);
    HistoryData* record = addRun(makeLocalFolder("registry-run"));
    const std::string id = record->getClientRestoreId();

    EXPECT_EQ(registry->execRestore(record, '2'), 0);
    // The same record again is answered with 0 like the first call, but it must not add a second
    // window or a second run.
    EXPECT_EQ(registry->execRestore(record, '2'), 0);
    EXPECT_EQ(registry->windows().size(), 1u);
    EXPECT_EQ(registry->checkExecRestore(id.c_str()), '2');
    EXPECT_FALSE(registry->checkDispRestore(id.c_str()));
    // Cancelling only after a download request has arrived makes sure the cancel meets a run in
    // the middle of a transfer, not one still preparing.
    ASSERT_TRUE(waitFor([] { return !requestsMatching("/service/qvd/autobackup/.*/download").empty(); }));

    registry->cancelRestore(id.c_str());
    // Mode '3' can be observed because the held download keeps the run from finishing; releasing
    // before this check would make it a race.
    EXPECT_EQ(registry->checkExecRestore(id.c_str()), '3');
    release = true;
    ASSERT_TRUE(runsEnded());
    EXPECT_EQ(registry->checkExecRestore(id.c_str()), '0');
    // Status '2' with reason '1' is the pair a cancelled run leaves, and a cancelled run opens no
    // completion dialog.
    EXPECT_EQ(history.getHistoryData(0)->getStatus(), '2');
    EXPECT_EQ(history.getHistoryData(0)->getErrorStatus(), '1');
    EXPECT_EQ(registry->completionDialogs().dialogCount(), 0u);
}

TEST_F(RestoreScreensTest, ARunWhoseWindowClosesStillEndsInTheHistory) {
    // The file spans three ranges, so a full transfer needs more than the one request counted at
    // the end.
    addTimedFile(folderId, "a.txt", std::string(3 * RestoreRun::kRangeSize, 'a'), 1500000000);
    takePoint();
    std::atomic<bool> release{false};
    holdDownloads(&release);
    HistoryData* record = addRun(makeLocalFolder("registry-closed"));
    registry->execRestore(record, '2');
    ASSERT_TRUE(waitFor([] { return !requestsMatching("/service/qvd/autobackup/.*/download").empty(); }));
    // The run is taken from the window first, because closing removes the window from the registry
    // and with it this way to reach the run.
    const std::shared_ptr<RestoreRun> run = registry->windows().front()->run();
    registry->windows().front()->closeSelf();
    EXPECT_TRUE(registry->windows().empty());
    release = true;
    // The window list is already empty here, so runsEnded() would return at once and prove
    // nothing.
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(30)));
    HistoryList saved;
    ASSERT_EQ(getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
    ASSERT_EQ(saved.getCount(), 1);
    EXPECT_EQ(saved.getHistoryData(0)->getStatus(), '2');
    EXPECT_EQ(saved.getHistoryData(0)->getErrorStatus(), '1');
    // Still one request: the run stopped after the held range and did not ask for the other two.
    EXPECT_EQ(requestsMatching("/service/qvd/autobackup/.*/download").size(), 1u);
}

TEST_F(RestoreScreensTest, ARunLeavingFailuresGetsOneDialogAndItsButtonAsksForTheDetail) {
    fake::RestoreEntry hostile;
    hostile.fileId = "h";
    // A colon separates the parts of a relative path, as in "資料:報告0.txt" further down, so this
    // entry names x in the parent folder. The run ends with it left unrestored, which is what
    // brings up the dialog.
    hostile.relativePath = "..:x";
    takePointOf({hostile});
    HistoryData* record = addRun(makeLocalFolder("registry-dialog"));
    const std::string id = record->getClientRestoreId();
    registry->execRestore(record, '2');
    ASSERT_TRUE(runsEnded());
    // Waited for separately, since an empty window list does not yet show that the dialog has been
    // added.
    ASSERT_TRUE(spinUntil([this] { return registry->completionDialogs().dialogCount() == 1; }));
    const auto& dialog = registry->completionDialogs().dialogs().front();
    EXPECT_TRUE(dialog->getMessage().startsWith(QStringLiteral("復元できなかったフォルダまたはファイルがあります。")));
    EXPECT_TRUE(prompter.prompts().empty());  // the run itself shows nothing
    dialog->btnOK_Click();
    settleEvents();
    // The button opens nothing by itself here; it leaves the run's id with the registry as the one
    // whose detail is to be displayed.
    EXPECT_EQ(registry->getForceDisplayClientRestoreId().value_or(""), id);

    // During a forced logout no dialog follows.
    forceLogout = true;
    HistoryData* second = addRun(makeLocalFolder("registry-dialog-2"));
    registry->execRestore(second, '2');
    ASSERT_TRUE(runsEnded());
    // Gives a late dialog the chance to appear before the count is read. The 1 that remains is the
    // first run's dialog.
    settleEvents();
    EXPECT_EQ(registry->completionDialogs().dialogCount(), 1u);
}

TEST_F(RestoreScreensTest, TheRunWindowShowsTheLiveRunAndTurnsIntoTheDisplayWindow) {
    const std::string sub = addFolder(folderId, "資料");
    // 120 files and their folder make 121 entries, which is 100 on the first page and 21 on the
    // second.
    for (int i = 0; i < 120; ++i) addTimedFile(sub, "報告" + std::to_string(i) + ".txt", "x", 1500000000);
    takePoint();
    std::atomic<bool> release{false};
    holdDownloads(&release);
    HistoryData* record = addRun(makeLocalFolder("registry-window"));
    registry->execRestore(record, '2');
    ASSERT_TRUE(waitFor([] { return !requestsMatching("/service/qvd/autobackup/.*/download").empty(); }));
    settleEvents();

    std::shared_ptr<RestoreManagement::Window> window = registry->dispRestore(record, QPointF(0, 0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window.get(), registry->windows().front().get());  // the run's own window
    // The run lists the next page while the first one's files transfer:
    // both pages are there while the downloads are held.
    ASSERT_TRUE(spinUntil([&] { return window->allPage() == 2 && !window->shownRows().empty(); }));
    // The tick is called by hand so that the labels are current without waiting for the timer.
    window->tmrStatus_Tick();
    EXPECT_EQ(window->lblFileRelativePathHeader->text(), QStringLiteral("復元ファイル"));
    // A live run shows the range without a total; the total joins the text once the window is in
    // mode '4'.
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1～100件目を表示"));
    EXPECT_EQ(window->lblStatus->text(), QStringLiteral("現在121ファイル中0ファイル(フォルダ除く)が完了しています。"));
    EXPECT_EQ(window->shownRows()[1].relativePath, "資料:報告0.txt");
    renderShot(window->window(), "QVDRestoreState2Window-live");

    release = true;
    svc().clearFaults();
    ASSERT_TRUE(spinUntil([&] { return window->getMode() == '4'; }, 30000));
    // Shown when the run ended: it stays as the display window.
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1～100件目を表示（全 121件）"));
    window->btnListNext_Click();
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("101～121件目を表示（全 121件）"));
    window->btnBack_Click();
    EXPECT_TRUE(window->isBtnBack());
    // The list is expected to empty only now, after Back has left the display window.
    ASSERT_TRUE(runsEnded());
}

TEST_F(RestoreScreensTest, PageCounterAndElapsedTexts) {
    using W = QVDRestoreState2WindowController;
    struct PageCase {
        bool display;
        int page;
        int64_t count;
        const char* text;
    };
    // A page holds 100 entries and its last number is capped by the count: page 3 of 250 runs from
    // 2 * 100 + 1 = 201 to 250, not 300. The display flag adds the total, and an empty list drops
    // the range, leaving the total alone or nothing.
    const PageCase pages[] = {
        {true, 1, 250, "1～100件目を表示（全 250件）"},
        {true, 3, 250, "201～250件目を表示（全 250件）"},
        {true, 1, 0, "（全 0件）"},
        {false, 2, 250, "101～200件目を表示"},
        {false, 1, 0, ""},
    };
    for (const PageCase& c : pages) EXPECT_EQ(W::pageCountText(c.display, c.page, c.count), QString::fromUtf8(c.text));
    // 3665 is 3600 + 60 + 5. Leading units that are zero are left out, but the seconds stay even
    // at zero, as 120 shows.
    EXPECT_EQ(W::elapsedText(3665), QStringLiteral("1時間1分5秒"));
    EXPECT_EQ(W::elapsedText(59), QStringLiteral("59秒"));
    EXPECT_EQ(W::elapsedText(120), QStringLiteral("2分0秒"));
}

TEST_F(RestoreScreensTest, TheWizardStartsOneRunAndClosesBothScreens) {
    addTimedFile(folderId, "手順書.txt", "restore me", 1500000000);
    takePoint();
    const std::string target = makeLocalFolder("wizard-target");
    RestorePointList points;
    RestorePointData point;
    point.setTargetDate(kRestorePointDate);
    points.addRestorePointData(&point);

    // The setters hand over raw pointers to fixture members and come before initWithParam and
    // showSelf, which fill the screen.
    auto first = makeShared<QVDRestoreSettings2WindowController>();
    first->setLoginData(&login_);
    first->setConnectSettings(&settings_);
    first->setClientData(&client_);
    first->setForceLogout(&forceLogout);
    first->setRestoreHistoryList(&history);
    first->setRestoreManagement(registry.get());
    // The browser hands the service's path; the screen shows it as every other screen does.
    first->initWithParam(folderId, QStringLiteral("//マイフォルダ/backup-top"), '1', &points);
    first->showSelf();
    EXPECT_EQ(first->lblRestorePath->text(), QStringLiteral("マイフォルダ/backup-top"));
    ASSERT_EQ(first->cmbRestorePoint->count(), 1);
    EXPECT_EQ(first->cmbRestorePoint->itemText(0), QStringLiteral("2024年05月01日 10時00分 時点"));
    // A single restore point is not chosen on the user's behalf; Next stays off until the
    // selection is made.
    EXPECT_FALSE(first->btnNext->isEnabled());
    first->cmbRestorePoint->setCurrentIndex(0);
    EXPECT_TRUE(first->btnNext->isEnabled());
    renderShot(first->window(), "QVDRestoreSettings2Window");

    first->btnNext_Click();
    QVDRestoreSettings3WindowController* second = first->restoreSettings3Screen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->targetDate(), kRestorePointDigits);
    EXPECT_FALSE(second->btnRestore->isEnabled());
    RecordingFolderPicker picker;
    // Declared after the picker, so it is destroyed first and the replacement never outlives the
    // object it refers to.
    ScopedFolderPicker scopedPicker(picker);
    picker.answerNext(QString::fromStdString(target));
    second->btnSelectFolder_Click();
    EXPECT_TRUE(second->btnRestore->isEnabled());
    renderShot(second->window(), "QVDRestoreSettings3Window");

    // The answer has to be queued before the click, because the confirmation is asked and answered
    // inside it.
    prompter.answerNext(true);
    second->btnRestore_Click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().kind, PromptKind::WarningConfirm);
    EXPECT_TRUE(first->isClosed());
    ASSERT_EQ(history.getCount(), 1);
    const HistoryData* entry = history.getHistoryData(0);
    EXPECT_EQ(entry->getExecutionType(), '2');
    EXPECT_TRUE(entry->getDownloadNotExistFile());
    EXPECT_EQ(std::string(entry->getToFolder()), target);
    EXPECT_EQ(std::string(entry->getClientRestoreId()).size(), 32u);
    ASSERT_TRUE(runsEnded());
    EXPECT_EQ(history.getHistoryData(0)->getStatus(), '1');
    EXPECT_EQ(readWholeFile(target + "/手順書.txt"), "restore me");
    // Read from disk as well, to show that the wizard's run reached the history file and was
    // written once.
    HistoryList saved;
    ASSERT_EQ(getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
    EXPECT_EQ(saved.getCount(), 1);
}

}  // namespace
}  // namespace tenmori::test
