// The backup history window: a run's detail, the forced display of one, and
// running a folder again after the confirmation, offscreen against the
// stand-in with the session's backup registry.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPointF>
#include <QTest>
#include <chrono>
#include <future>

#include "backup/BackupRegistryFixture.h"
#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDConfirmExecutionWindowController.h"
#include "common/RenderShot.h"
#include "core/BackupFolderData.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

class BackupStateWindowTest : public test::BackupRegistryFixture {
protected:
    void TearDown() override {
        for (const auto& window : opened) {
            if (!window->isClosed()) window->closeSelf();
        }
        opened.clear();
        test::BackupRegistryFixture::TearDown();
    }

    std::shared_ptr<QVDBackupStateWindowController> openList(const char* forcedId = nullptr) {
        auto window = makeShared<QVDBackupStateWindowController>();
        window->setLoginData(&login_);
        window->setConnectSettings(&settings_);
        window->setClientData(&client_);
        window->setForceLogout(&forceLogout);
        window->setBackupSettings(backupSettings.get());
        window->setBackupHistoryList(history.get());
        window->setBackupManagement(registry.get());
        if (forcedId != nullptr) window->setForceDisplayClientAutobackupId(forcedId);
        window->showSelf();
        EXPECT_TRUE(test::spinUntil([&] { return !window->isLoading(); }));
        opened.push_back(window);
        return window;
    }

    // A configured backup folder (added before the fixture's runs started).
    BackupFolderData* configure(const std::string& folder, const char* currentId = "") {
        BackupFolderData data;
        data.setFolderPath(folder.c_str());
        data.setAddDate(test::kBackupAddDate);
        data.setClientAutobackupId(currentId);
        EXPECT_EQ(backupSettings->addBackupFolderData(&data), kOk);
        return backupSettings->searchBackupFolderData(folder.c_str());
    }

    // A run of `folder` in the state `status`, the latest of the history.
    std::string pastRun(const std::string& folder, char status) {
        HistoryData* entry = addEntry(folder, '1');
        entry->setStatus(status);
        if (status == '2') entry->setErrorStatus('5');
        return entry->getClientAutobackupId();
    }

    // The folder's current run id as saved.
    std::string savedCurrentId(const std::string& folder) const {
        BackupSettings saved(accountId_.c_str());
        EXPECT_EQ(saved.load(), kOk);
        const BackupFolderData* data = saved.searchBackupFolderData(folder.c_str());
        return data != nullptr ? data->getClientAutobackupId() : "<none>";
    }

    std::vector<std::shared_ptr<QVDBackupStateWindowController>> opened;
};

// Detail for runs that ran ('0', '1', '2'), none for runs that did not run
// or wait; the detail hides the list and Back brings it; a forced display
// opens the detail filtered to what did not complete and keeps the list
// hidden; an unknown forced id shows the list.
TEST_F(BackupStateWindowTest, DetailBackAndTheForcedDisplay) {
    const std::string done = writeFinishedRun("/home/yamada/書類", 3)->getClientAutobackupId();
    HistoryData* partly = writeFinishedRun("/home/yamada/写真", 4, [](int i) { return i % 2 == 0 ? '1' : '2'; });
    partly->setStatus('2');
    const std::string partlyId = partly->getClientAutobackupId();
    pastRun("/home/yamada/書類", '3');
    pastRun("/home/yamada/写真", '4');
    ASSERT_EQ(saveBackupHistoryList(history.get(), accountId_.c_str()), kOk);

    const auto list = openList();
    ASSERT_EQ(list->rowPanels().size(), 4u);
    ASSERT_EQ(list->detailButtons().size(), 2u) << "not run and waiting have none";
    EXPECT_EQ(list->detailButtons()[0]->parentWidget(), list->rowPanels()[2]);
    test::renderShot(list->window(), "QVDBackupStateWindow-rows");

    QTest::mouseClick(list->detailButtons()[1], Qt::LeftButton);
    ASSERT_EQ(registry->windows().size(), 1u);
    const auto detail = registry->windows().front();
    EXPECT_EQ(detail->getClientAutobackupId(), done);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->getMode(), '4');
    EXPECT_EQ(detail->cmbFilteringStatus->currentIndex(), 0);
    EXPECT_FALSE(list->isVisible());
    // The detail opens where the list stands; moved, it takes the list along.
    EXPECT_EQ(detail->getLocation(), list->getLocation());
    const QPointF left = detail->getLocation() + QPointF(40, -30);
    detail->moveToLocation(left);
    detail->btnBack_Click();
    ASSERT_TRUE(test::spinUntil([&] { return list->isVisible() && !list->isLoading(); }));
    EXPECT_EQ(list->getLocation(), left);
    EXPECT_EQ(list->rowPanels().size(), 4u);

    const auto forced = openList(partlyId.c_str());
    EXPECT_FALSE(forced->isVisible());
    EXPECT_EQ(forced->forceDisplayClientAutobackupId(), nullptr) << "the id is used once";
    const auto shown = registry->windows().back();
    EXPECT_EQ(shown->getClientAutobackupId(), partlyId);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->cmbFilteringStatus->currentIndex(), QVDBackupStateWindowController::kFilterNotCompleted);
    shown->btnBack_Click();
    ASSERT_TRUE(test::spinUntil([&] { return forced->isVisible(); }));

    EXPECT_TRUE(openList("no-such-run")->isVisible());
    EXPECT_TRUE(prompts.codes().empty());
}

// Rerun: two presses ask once; the dialog says whether the run compares
// with the server and where it backs up to; Cancel starts nothing; Rerun
// puts a manual run first in the history, which reaches the service, and
// its end clears the folder's current run id.
TEST_F(BackupStateWindowTest, ARerunAsksOnceAndRunsTheFolderByHand) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/見積書.txt", "estimate"}});
    const std::string folder = local.file("src");
    configure(folder);
    backupSettings->setServerFileExistsCheckFlg(true);
    pastRun(folder, '2');
    pastRun("/home/yamada/解除済み", '3');
    pastRun(folder, '3');
    ASSERT_EQ(saveBackupHistoryList(history.get(), accountId_.c_str()), kOk);

    const auto list = openList();
    EXPECT_EQ(list->rerunOffered(), (std::vector<bool>{true, false, false}));
    ASSERT_EQ(list->rerunButtons().size(), 1u);
    EXPECT_EQ(list->rerunButtons()[0]->parentWidget(), list->rowPanels()[0]);
    test::renderShot(list->window(), "QVDBackupStateWindow-rerun");
    QTest::mouseClick(list->rerunButtons()[0], Qt::LeftButton);
    QTest::mouseClick(list->rerunButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !list->isOpeningConfirmation(); }));
    ASSERT_EQ(list->confirmations().size(), 1u);
    EXPECT_EQ(requestsMatching("/service/qvd/file/" + destinationId).size(), 1u);
    auto dialog = list->confirmations().begin()->second;
    EXPECT_EQ(dialog->lblServerFileExistsCheck->text(), QStringLiteral("する"));
    EXPECT_EQ(dialog->lblToFolderPath->text().toStdString(), recordOf(destinationId, false)->getFilePath());
    test::renderShot(dialog->window(), "QVDConfirmExecutionWindow");

    // While it is open the list's other commands wait.
    list->btnRerun_Click(0);
    QTest::mouseClick(list->picRestoreState, Qt::LeftButton);
    EXPECT_FALSE(list->isClosed());
    EXPECT_FALSE(list->windowShouldClose());

    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(list->confirmations().empty());
    EXPECT_EQ(history->getCount(), 3);
    EXPECT_TRUE(registry->windows().empty());

    list->btnRerun_Click(0);
    ASSERT_TRUE(test::spinUntil([&] { return list->confirmations().size() == 1u; }));
    dialog = list->confirmations().begin()->second;
    QTest::mouseClick(dialog->btnRerun, Qt::LeftButton);
    EXPECT_TRUE(list->confirmations().empty());
    ASSERT_EQ(history->getCount(), 4);
    const HistoryData* started = history->getHistoryData(0);
    const std::string id = started->getClientAutobackupId();
    EXPECT_EQ(started->getExecutionType(), '2');
    EXPECT_EQ(std::string(started->getFromFolder()), folder);
    EXPECT_EQ(savedCurrentId(folder), id);
    EXPECT_EQ(list->page(), 1);
    EXPECT_EQ(list->rowPanels().size(), 4u);
    EXPECT_TRUE(list->rerunButtons().empty()) << "the folder's latest run is the new one";

    ASSERT_TRUE(runsEnded());
    ASSERT_TRUE(test::spinUntil([&] { return savedCurrentId(folder).empty(); }));
    EXPECT_EQ(history->getHistoryData(0)->getStatus(), '1');
    EXPECT_EQ(uploadedNames(), std::vector<std::string>{"見積書.txt"});
    EXPECT_TRUE(prompts.codes().empty());
}

// A confirmed rerun is refused while another backup runs (after a stale run
// id of the folder was cleared and saved), while the folder's scheduled run
// waits or runs, and while the folder's run is being cancelled; a run that
// left the history meanwhile is a system error.
TEST_F(BackupStateWindowTest, AConfirmedRerunIsRefusedWhileBackupsRun) {
    registry->announceBackup("other-folder-run", '1');
    pastRun("/home/yamada/other", '0');
    history->getHistoryData(0)->setClientAutobackupId("other-folder-run");
    const struct {
        const char* what;
        char currentState;  // the state of the folder's current run; 0: no such run
        char currentMode;   // the registry's mode for it
        bool knownRun;      // the rerun's own entry is in the history
        int code;
        bool currentIdCleared;
    } cases[] = {
        {"stale id while another folder runs", '2', '0', true, 1029, true},
        {"scheduled run waiting", '4', '0', true, 1029, false},
        {"scheduled run running", '0', '1', true, 1029, false},
        {"being cancelled", '0', '3', true, 1030, false},
        {"run gone from the history", 0, '0', false, 9003, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "/home/yamada/folder" + std::to_string(++n);
        const std::string failed = pastRun(folder, '2');
        std::string current;
        if (c.currentState != 0) {
            current = pastRun(folder, c.currentState);
            if (c.currentMode != '0') registry->announceBackup(current.c_str(), c.currentMode);
        }
        configure(folder, current.c_str());
        ASSERT_EQ(backupSettings->save(), kOk);
        ASSERT_EQ(saveBackupHistoryList(history.get(), accountId_.c_str()), kOk);
        const auto list = openList();
        const int64_t before = history->getCount();
        list->openConfirmExecutionScreen(c.knownRun ? failed : "not-in-the-history", false, "/バックアップ先");
        ASSERT_EQ(list->confirmations().size(), 1u);
        list->confirmations().begin()->second->btnRerun_Click();
        ASSERT_FALSE(prompts.codes().empty());
        EXPECT_EQ(prompts.codes().back(), c.code);
        EXPECT_EQ(history->getCount(), before) << "nothing started";
        EXPECT_EQ(savedCurrentId(folder), c.currentIdCleared ? "" : current);
        list->closeSelf();
    }
    EXPECT_EQ(prompts.codes().size(), std::size(cases));
}

// No destination, or one deleted on the service: 1031 and no dialog.
TEST_F(BackupStateWindowTest, AMissingDestinationIsReportedWithoutADialog) {
    const std::string folder = "/home/yamada/書類";
    configure(folder);
    pastRun(folder, '3');
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted on the service" : "none set");
        if (deleted) {
            backupSettings->setToFolderId(destinationId.c_str());
            svc().withState([&](fake::ServiceState& s) {
                s.removeNode(destinationId);
                return 0;
            });
        } else {
            backupSettings->setToFolderId("");
        }
        const auto list = openList();
        ASSERT_EQ(list->rerunButtons().size(), 1u);
        list->btnRerun_Click(0);
        ASSERT_TRUE(test::spinUntil([&] { return !list->isOpeningConfirmation(); }));
        EXPECT_TRUE(list->confirmations().empty());
        ASSERT_FALSE(prompts.codes().empty());
        EXPECT_EQ(prompts.codes().back(), 1031);
        EXPECT_FALSE(list->isClosed());
    }
}

// The registry answers from any thread while the history's guard is held
// (the list's load worker asks under it); a run announced under the guard
// counts as going until its window is listed, and not after its end.
TEST_F(BackupStateWindowTest, TheRegistryAnswersUnderTheHistorysGuardAndCountsAnnouncedRuns) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}});
    HistoryData* entry = addEntry(local.file("src"), '2');
    const std::string id = entry->getClientAutobackupId();
    auto askFromAnotherThread = [&] {
        auto answer = std::async(std::launch::async, [&] { return registry->checkExecBackup(id.c_str()); });
        EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
        return answer.get();
    };
    {
        std::lock_guard guard(historyListLock(history.get()));
        EXPECT_EQ(askFromAnotherThread(), '0');
        registry->announceBackup(id.c_str(), '2');
        EXPECT_EQ(askFromAnotherThread(), '2');
    }
    registry->execBackup(entry, '2', nullptr, QVariant());
    ASSERT_EQ(registry->windows().size(), 1u) << "its own announcement does not stop the start";
    EXPECT_EQ(askFromAnotherThread(), '2');
    ASSERT_TRUE(runsEnded());
    EXPECT_EQ(askFromAnotherThread(), '0') << "the announcement ended with the start";
}

}  // namespace
}  // namespace tenmori
