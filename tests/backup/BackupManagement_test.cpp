#include <gtest/gtest.h>

#include <QApplication>
#include <QPointF>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backup/BackupRegistryFixture.h"
#include "backup/RunRegistry.h"
#include "backup/RunStateWindowController.h"
#include "core/ResultCodes.h"
#include "fakeservice/FakeService.h"
#include "storage/HistoryFiles.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

using test::TreeMap;

// Escape as the user types it: into the widget that has the keyboard in
// `window`, once the window system has made the window active.
void typeEscapeInto(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    QWidget* keyboard = QApplication::focusWidget();
    QTest::keyClick(keyboard != nullptr && keyboard->window() == window ? keyboard : window, Qt::Key_Escape);
}

// The two ways a user leaves a window without its buttons: Escape, and the
// close control of its frame (which closes the window as QWidget::close).
struct LeavingWay {
    const char* what;
    std::function<void(QWidget*)> leave;
};
const LeavingWay kLeavingWays[] = {
    {"Escape", [](QWidget* window) { typeEscapeInto(window); }},
    {"the close control", [](QWidget* window) { window->close(); }},
};

class BackupManagementTest : public test::BackupRegistryFixture {
protected:
    // Holds the run's next upload until `release` is set.
    void holdNextUpload(const std::atomic<bool>& release) {
        fake::Fault hold;
        hold.holdUntil = &release;
        svc().injectFault(test::kBackupUploadPath, 1, hold);
    }
    static bool uploadArrived() {
        return test::waitFor([] { return !requestsMatching(test::kBackupUploadPath).empty(); });
    }
};

// One run through the registry, as the schedule and the settings window
// drive it: a second start of the same run makes nothing; the run is hidden
// until its detail is asked for, which shows the run's own window live;
// cancelling shows '3' until the run has stopped; the window then turns
// into the display of the finished run and stays open; a display window's
// run counts as not running.
TEST_F(BackupManagementTest, ARunIsStartedOnceShownLiveCancelledAndKeptForDisplay) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}, {"/src/b.txt", "b"}});
    setMultiplicity("1");
    std::atomic<bool> release{false};
    holdNextUpload(release);

    HistoryData* entry = startThroughRegistry(local.file("src"));
    const char* id = entry->getClientAutobackupId();
    registry->execBackup(
        entry, '2', [this](const QVariant&) { completedEvents += 100; }, QVariant());
    ASSERT_EQ(registry->windows().size(), 1u);
    ASSERT_TRUE(uploadArrived());

    const struct {
        const char* step;
        char exec;
        bool shown;
    } expected[] = {{"running, hidden", '2', false}, {"shown", '2', true}, {"cancelling", '3', true}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.step);
        if (std::string(e.step) == "shown") {
            const auto shown = registry->dispBackup(entry, QPointF(100, 100), 0);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown, registry->windows().front());
            EXPECT_FALSE(shown->isDisplayWindow());
            // Asked again while it is on screen: the same window.
            EXPECT_EQ(registry->dispBackup(entry, QPointF(0, 0), 3), shown);
        }
        if (std::string(e.step) == "cancelling") registry->cancelBackup(id);
        EXPECT_EQ(registry->checkExecBackup(id), e.exec);
        EXPECT_EQ(registry->checkDispBackup(id), e.shown);
    }

    release.store(true);
    ASSERT_TRUE(runsEnded());
    test::settleEvents();
    EXPECT_EQ(registry->checkExecBackup(id), '0');
    ASSERT_EQ(registry->windows().size(), 1u);
    const auto window = registry->windows().front();
    EXPECT_TRUE(window->isDisplayWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(completedEvents, 1);
    EXPECT_EQ(entry->getStatus(), '2');
    EXPECT_EQ(entry->getErrorStatus(), '1');
    // The history on disk holds the cancelled run.
    HistoryList onDisk;
    ASSERT_EQ(getBackupHistoryList(&onDisk, accountId_.c_str(), -1, -1), 0);
    ASSERT_NE(onDisk.findHistoryData('2', id), nullptr);
    EXPECT_EQ(onDisk.findHistoryData('2', id)->getStatus(), '2');
    window->closeSelf();
    test::settleEvents();
    EXPECT_TRUE(registry->windows().empty());
}

// Starters of one run at the same moment (two ticks of the schedule, on
// several threads here): the check and the announcement are one step, so
// exactly one of them claims the run and the others get its mode. A claim
// withdrawn frees the id again. A run announced, then started, counts as
// going throughout, and its listed window keeps the id claimed.
TEST_F(BackupManagementTest, OfStartersAnnouncingOneRunAtOnceExactlyOneClaimsIt) {
    constexpr int kStarters = 8;
    for (int round = 0; round < 20; ++round) {
        const std::string id = "race-" + std::to_string(round);
        std::atomic<int> ready{0};
        std::atomic<int> claims{0};
        std::vector<std::thread> starters;
        for (int i = 0; i < kStarters; ++i) {
            starters.emplace_back([&] {
                ++ready;
                while (ready.load() < kStarters) std::this_thread::yield();
                if (registry->announceBackup(id.c_str(), '1') == '0') ++claims;
            });
        }
        for (std::thread& starter : starters) starter.join();
        EXPECT_EQ(claims.load(), 1) << id;
        EXPECT_EQ(registry->checkExecBackup(id.c_str()), '1');
        EXPECT_EQ(registry->announceBackup(id.c_str(), '2'), '1');
        registry->withdrawBackup(id.c_str());
        EXPECT_EQ(registry->checkExecBackup(id.c_str()), '0');
    }

    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}});
    std::atomic<bool> release{false};
    holdNextUpload(release);
    HistoryData* entry = addEntry(local.file("src"), '1');
    const char* id = entry->getClientAutobackupId();
    ASSERT_EQ(registry->announceBackup(id, '1'), '0');
    registry->execBackup(
        entry, '1', [this](const QVariant&) { ++completedEvents; }, QVariant());
    ASSERT_EQ(registry->windows().size(), 1u);
    ASSERT_TRUE(uploadArrived());
    // The announcement is over; the running window claims the id.
    EXPECT_EQ(registry->announceBackup(id, '2'), '1');
    registry->execBackup(entry, '2', nullptr, QVariant());
    EXPECT_EQ(registry->windows().size(), 1u);
    release.store(true);
    ASSERT_TRUE(runsEnded());
    test::settleEvents();
    EXPECT_EQ(registry->checkExecBackup(id), '0');
    EXPECT_EQ(completedEvents, 1);
}

// A hidden run's window closes by itself when the run ends, and the
// registry lets it go; a run whose window the user really closes is
// cancelled and still ends in the history.
TEST_F(BackupManagementTest, ClosingARunsWindowCancelsTheRunWhichStillEnds) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}, {"/src/b.txt", "b"}, {"/src/c.txt", "c"}});
    setMultiplicity("1");
    std::atomic<bool> release{false};
    holdNextUpload(release);
    HistoryData* entry = startThroughRegistry(local.file("src"));
    ASSERT_TRUE(uploadArrived());
    const auto window = registry->windows().front();
    window->closeSelf();
    EXPECT_EQ(registry->checkExecBackup(entry->getClientAutobackupId()), '3');
    release.store(true);
    ASSERT_TRUE(test::spinUntil([&] { return registry->windows().empty(); }, 60000));
    EXPECT_EQ(completedEvents, 1);
    HistoryList onDisk;
    ASSERT_EQ(getBackupHistoryList(&onDisk, accountId_.c_str(), -1, -1), 0);
    const HistoryData* saved = onDisk.findHistoryData('2', entry->getClientAutobackupId());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStatus(), '2');
    EXPECT_EQ(saved->getErrorStatus(), '1');
    EXPECT_EQ(requestsMatching("/service/qvd/autobackup/end").size(), 1u);
}

// A run that left entries behind gets one completion dialog (1114, the
// run's id as its parameter), after its completion has returned; none
// while a forced logout is under way; the go-to-detail button of the last
// dialog pressed names the run to show; closing the dialogs otherwise
// names none.
TEST_F(BackupManagementTest, RunsWithSkippedEntriesGetOneDialogEachAndTheLastDetailWins) {
    test::TempDir local;
    test::writeBackupTree(
        local.path(), {{"/a/拒否/x.txt", "x"}, {"/b/拒否/y.txt", "y"}, {"/c/拒否/z.txt", "z"}, {"/d/ok.txt", "ok"}});
    svc().withState([](fake::ServiceState& s) {
        s.refusedFolderNames.insert("拒否");
        return 0;
    });
    const struct {
        const char* folder;
        bool forcedLogout;
        int dialogsAfter;
    } runs[] = {{"a", false, 1}, {"b", false, 2}, {"c", true, 2}, {"d", false, 2}};
    std::vector<std::string> ids;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.folder);
        forceLogout.store(r.forcedLogout);
        const HistoryData* entry = startThroughRegistry(local.file(r.folder));
        ids.push_back(entry->getClientAutobackupId());
        ASSERT_TRUE(runsEnded());
        // The dialog follows in a later turn of the event loop.
        test::settleEvents();
        EXPECT_EQ(registry->completionDialogs().dialogCount(), static_cast<size_t>(r.dialogsAfter));
    }
    forceLogout.store(false);
    const auto& dialogs = registry->completionDialogs().dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]->getMessage().toStdString(), getErrorMessage(kErrBackupSkippedEntries));
    EXPECT_EQ(dialogs[0]->getParam1().toStdString(), ids[0]);
    EXPECT_EQ(dialogs[1]->getParam1().toStdString(), ids[1]);
    for (const auto& dialog : dialogs) {
        // Above the client's other windows, as the notices are.
        EXPECT_TRUE(dialog->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_FALSE(registry->getForceDisplayClientAutobackupId().has_value());

    dialogs[1]->btnOK_Click();
    dialogs[0]->btnOK_Click();
    test::settleEvents();
    EXPECT_EQ(registry->getForceDisplayClientAutobackupId().value_or(""), ids[0]);
    registry->setForceDisplayClientAutobackupId(nullptr);
    registry->closeAllErrorSkipDialogs();
    EXPECT_FALSE(registry->getForceDisplayClientAutobackupId().has_value());
    EXPECT_EQ(registry->completionDialogs().dialogCount(), 0u);
}

// A run's window, opened as the detail of the history, is left with Escape
// as with its 戻る: a working run's window only hides (the run goes on and
// its window comes back when asked for again); a finished run's window
// steps back to the history and the registry lets it go, whether its list
// has loaded or still loads under the processing cover, while its close
// control closes it without stepping back. Each way again and again.
TEST_F(BackupManagementTest, EscapeStepsBackFromARunsWindowWhetherOrNotItsListHasLoaded) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}, {"/src/b.txt", "b"}});
    setMultiplicity("1");
    std::atomic<bool> release{false};
    holdNextUpload(release);
    HistoryData* entry = startThroughRegistry(local.file("src"));
    const char* id = entry->getClientAutobackupId();
    ASSERT_TRUE(uploadArrived());

    for (int round = 0; round < 10; ++round) {
        for (const LeavingWay& way : kLeavingWays) {
            SCOPED_TRACE(std::string("working, ") + way.what + ", round " + std::to_string(round));
            const auto shown = registry->dispBackup(entry, QPointF(100, 100), 0);
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown->isVisible());
            ASSERT_FALSE(shown->isDisplayWindow());
            way.leave(shown->window());
            test::settleEvents();
            EXPECT_FALSE(shown->isVisible());
            EXPECT_FALSE(shown->isClosed());
            EXPECT_EQ(registry->checkExecBackup(id), '2');
            ASSERT_EQ(registry->windows().size(), 1u);
            EXPECT_EQ(registry->windows().front(), shown);
        }
    }
    release.store(true);
    ASSERT_TRUE(runsEnded());
    test::settleEvents();
    EXPECT_EQ(completedEvents, 1);

    // A finished run's window reads its list (after the destination's name
    // at the service) under the processing cover; held there, or waited
    // for until it has gone. The first window is the run's own.
    const std::string destinationPath = "/service/qvd/file/" + destinationId;
    for (const bool loaded : {true, false}) {
        for (int round = 0; round < 5; ++round) {
            for (const LeavingWay& way : kLeavingWays) {
                SCOPED_TRACE(std::string("finished, ") + (loaded ? "loaded, " : "loading, ") + way.what + ", round " +
                             std::to_string(round));
                // The stand-in may look at the flag once more after this test.
                static std::atomic<bool> listReleased;
                listReleased.store(false);
                const size_t asked = requestsMatching(destinationPath).size();
                if (!loaded) {
                    fake::Fault hold;
                    hold.method = "GET";
                    hold.holdUntil = &listReleased;
                    svc().injectFault("^" + destinationPath + "$", 1, hold);
                }
                const auto shown = registry->dispBackup(entry, QPointF(100, 100), 0);
                ASSERT_NE(shown, nullptr);
                ASSERT_TRUE(shown->isVisible());
                ASSERT_TRUE(shown->isDisplayWindow());
                if (loaded) {
                    ASSERT_TRUE(test::spinUntil(
                        [&] { return shown->allPage() >= 1 && !shown->isVisibleDispProcessingScreen(); }, 20000));
                } else {
                    ASSERT_TRUE(test::waitFor([&] { return requestsMatching(destinationPath).size() > asked; }));
                    ASSERT_TRUE(shown->isVisibleDispProcessingScreen());
                }
                way.leave(shown->window());
                test::settleEvents();
                listReleased.store(true);
                EXPECT_TRUE(shown->isClosed());
                EXPECT_EQ(shown->isBtnBack(), std::string(way.what) == "Escape");
                EXPECT_TRUE(registry->windows().empty());
                ASSERT_TRUE(test::spinUntil([] { return RunStateWindowController::detailLoadsAtWork() == 0; }, 20000));
            }
        }
    }
}

// The completion dialog of a run that left files behind is left with Escape
// as with its close control: it closes and asks for no detail (only its
// 詳細画面へ does, as the test above shows). Dialog after dialog, each way.
TEST(RunCompletionDialogKeys, EscapeClosesTheDialogAsItsCloseControlDoes) {
    constexpr int kRounds = 20;
    for (const LeavingWay& way : kLeavingWays) {
        RunCompletionDialogs dialogs;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(way.what) + ", round " + std::to_string(round));
            dialogs.asyncDisplayDialog(kErrBackupSkippedEntries, "run-" + std::to_string(round));
            ASSERT_TRUE(test::spinUntil([&] { return dialogs.dialogCount() == static_cast<size_t>(round) + 1; }, 5000));
            const auto& dialog = dialogs.dialogs().back();
            QWidget* window = dialog->window();
            ASSERT_TRUE(window->isVisible());
            way.leave(window);
            test::settleEvents();
            EXPECT_TRUE(dialog->isClosed());
            EXPECT_FALSE(window->isVisible());
            EXPECT_NE(dialog->getPushButton(), QVDErrorSkipDialogWindowController::kPushedButton);
            EXPECT_FALSE(dialogs.forceDisplayId().has_value());
        }
    }
}

}  // namespace
}  // namespace tenmori
