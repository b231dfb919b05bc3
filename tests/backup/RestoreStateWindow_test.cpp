// The restore history window and the repair rules it shares with the backup
// history, offscreen against the stand-in.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointF>
#include <QScrollArea>
#include <QTest>

#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDRestoreState2WindowController.h"
#include "backup/QVDRestoreStateWindowController.h"
#include "backup/RestoreManagement.h"
#include "backup/RestoreRunFixture.h"
#include "backup/RunHistoryRules.h"
#include "browser/BrowserTestSupport.h"
#include "common/EventWait.h"
#include "platform/ui/Prompter.h"
#include "storage/HistoryFiles.h"
#include "ui/QVDButton.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"

namespace tenmori::test {
namespace {

// Checks the rules that repair and page a run history, then the restore and backup history windows
// that apply them. The rule tests work on a plain HistoryList with callbacks for whether an id
// still runs and when a folder was added. The window tests fill a history, show the window, wait
// until it has loaded, and compare its rows with both the list in memory and the history file.
// Loading repairs stale entries and saves them, while the timer tick repairs in memory only. The
// detail, Back and tab clicks check how control passes between the list, a run's window and the
// other history.
TEST(RunHistoryRulesTest, StaleRunsAreRepairedOnLoadAndOnTheTick) {
    struct Case {
        const char* what;
        char status;
        const char* endAt;
        char reason;
        bool active;
        char loadStatus, loadReason;
        char tickStatus, tickReason;
    };
    // A stale entry has status '0' although nothing runs under its id. On load it becomes '2' with
    // reason '9' whatever else it holds; the tick looks closer, so an end date without a reason
    // means '1', a recorded reason is kept with '2', and only an entry with neither gets '9'.
    const Case cases[] = {
        {"stale, never ended", '0', "", 0, false, '2', '9', '2', '9'},
        {"stale, ended cleanly", '0', "20240601120000", 0, false, '2', '9', '1', 0},
        {"stale, ended with a reason", '0', "20240601120000", '1', false, '2', '9', '2', '1'},
        {"stale, a reason but no end", '0', "", '3', false, '2', '9', '2', '3'},
        {"still running", '0', "", 0, true, '0', 0, '0', 0},
        {"completed", '1', "20240601120000", 0, false, '1', 0, '1', 0},
        {"waiting", '4', "", 0, false, '4', 0, '4', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool onLoad : {true, false}) {
            // Both repairs change the entry in place, so each pass starts from a fresh history.
            HistoryList history;
            HistoryData entry;
            entry.setStatus(c.status);
            entry.setEndAt(c.endAt);
            entry.setErrorStatus(c.reason);
            entry.setClientRestoreId("run-1");
            history.addHistoryData(&entry, '1');
            std::vector<std::string> asked;
            // Records the ids it is asked about and answers with the registry's modes, '2' for
            // running and '0' for none.
            const RunModeCheck check = [&](const char* id) {
                asked.push_back(id);
                return c.active ? '2' : '0';
            };
            // The rules take the id through a callback because a backup entry carries its id in
            // another field than a restore entry.
            const RunIdOf idOf = [](const HistoryData& e) { return e.getClientRestoreId(); };
            const int changed =
                onLoad ? repairStaleRunsOnLoad(history, idOf, check) : repairStaleRunsOnTick(history, idOf, check);
            const HistoryData* after = history.getHistoryData(0);
            EXPECT_EQ(after->getStatus(), onLoad ? c.loadStatus : c.tickStatus) << onLoad;
            EXPECT_EQ(after->getErrorStatus(), onLoad ? c.loadReason : c.tickReason) << onLoad;
            // The return value counts changed entries, so with a single entry it is 1 exactly when
            // status or reason differs from the input: "still running" gives 0, "stale, never
            // ended" gives 1.
            EXPECT_EQ(changed, after->getStatus() != c.status || after->getErrorStatus() != c.reason ? 1 : 0);
            // Only running entries are asked about.
            EXPECT_EQ(asked, c.status == '0' ? std::vector<std::string>{"run-1"} : std::vector<std::string>{});
        }
    }
}

TEST(RunHistoryRulesTest, OnlyTheLatestUnfinishedRunOfAConfiguredFolderOffersARerun) {
    struct Run {
        const char* folder;
        char status;
        const char* startAt;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;  // latest first
        // One flag per run, at the same index as in runs.
        std::vector<bool> offered;
    };
    // "/docs" was added on 2024-06-01 10:00; "/gone" is no longer configured.
    const Case cases[] = {
        {"latest not completed", {{"/docs", '2', "20240602100000"}, {"/docs", '2', "20240601110000"}}, {true, false}},
        {"latest did not run", {{"/docs", '3', "20240602100000"}}, {true}},
        {"latest completed", {{"/docs", '1', "20240603100000"}, {"/docs", '2', "20240602100000"}}, {false, false}},
        {"latest waiting", {{"/docs", '4', "20240603100000"}, {"/docs", '3', "20240602100000"}}, {false, false}},
        {"latest running", {{"/docs", '0', "20240603100000"}, {"/docs", '2', "20240602100000"}}, {false, false}},
        {"folder released", {{"/gone", '2', "20240602100000"}}, {false}},
        {"folder added after the run", {{"/docs", '2', "20240531100000"}}, {false}},
        {"added in the run's second", {{"/docs", '2', "20240601100000"}}, {true}},
        {"folders apart",
         {{"/docs", '2', "20240602100000"}, {"/gone", '3', "20240602090000"}, {"/docs", '3', "20240601120000"}},
         {true, false, false}},
    };
    // A null date stands for a folder that is not configured. Otherwise the run must not start
    // before the date: 20240531100000 is refused, while 20240601100000, equal to the second, is
    // offered.
    const FolderAddDateOf addDateOf = [](const char* folder) -> const char* {
        return std::string(folder) == "/docs" ? "20240601100000" : nullptr;
    };
    for (const Case& c : cases) {
        HistoryList history;
        for (const Run& run : c.runs) {
            HistoryData entry;
            entry.setFromFolder(run.folder);
            entry.setStatus(run.status);
            entry.setStartAt(run.startAt);
            // Mode '2' appends, which keeps the latest-first order that the rule reads the list
            // in.
            history.addHistoryData(&entry, '2');
        }
        EXPECT_EQ(rerunCandidates(history, addDateOf), c.offered) << c.what;
    }
}

TEST(RunHistoryRulesTest, PagesAndRowColours) {
    // 100 entries fill a page, so 101 need a second one and 250 a third. An empty history still
    // has one page, which lets the window show "1 / 1".
    const std::pair<int64_t, int> pages[] = {{0, 1}, {1, 1}, {100, 1}, {101, 2}, {250, 3}};
    for (const auto& [entries, count] : pages) EXPECT_EQ(historyPageCount(entries), count) << entries;
    const QColor standing(255, 245, 215);
    // Running and waiting entries get the standing colour on either row given here, while the
    // finished ones are tinted on row 0 and white on row 1.
    EXPECT_EQ(historyRowColor('0', 1), standing);
    EXPECT_EQ(historyRowColor('4', 0), standing);
    EXPECT_EQ(historyRowColor('1', 0), QColor(238, 247, 248));
    EXPECT_EQ(historyRowColor('2', 1), QColor(Qt::white));
}

// Adds the history window to the registry fixture, with helpers that build past entries and read
// back what was saved.
class RestoreStateWindowTest : public RestoreRegistryFixture {
protected:
    // The windows hold raw pointers to the fixture's history, registry and login data, so those
    // still open are closed before the base class takes these down.
    void TearDown() override {
        for (const auto& window : opened) {
            if (!window->isClosed()) window->closeSelf();
        }
        RestoreRegistryFixture::TearDown();
    }

    // Opens a list the way the client does and returns once its rows are loaded. With a forced id
    // the run's detail is shown instead and the returned list stays hidden.
    std::shared_ptr<QVDRestoreStateWindowController> openList(const char* forcedId = nullptr) {
        auto window = makeShared<QVDRestoreStateWindowController>();
        window->setLoginData(&login_);
        window->setConnectSettings(&settings_);
        window->setClientData(&client_);
        window->setForceLogout(&forceLogout);
        window->setRestoreHistoryList(&history);
        window->setRestoreManagement(registry.get());
        if (forcedId != nullptr) window->setForceDisplayClientRestoreId(forcedId);
        window->showSelf();
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(spinUntil([&] { return !window->isLoading(); }));
        opened.push_back(window);
        return window;
    }

    // An entry of a past restore at the end of the history (the oldest).
    void addPastRun(int number, char status, char reason, const std::string& endAt) {
        HistoryData record;
        // Adding 100000 keeps six digits, so number 7 gives the start 20240501100007 and the id
        // run-100007.
        const std::string digits = std::to_string(100000 + number);
        record.setStartAt(("20240501" + digits).c_str());
        record.setEndAt(endAt.c_str());
        record.setFromFolder(("/マイフォルダ/報告書/" + std::to_string(number)).c_str());
        record.setToFolder(("/home/yamada/復元先/" + std::to_string(number)).c_str());
        record.setStatus(status);
        record.setErrorStatus(reason);
        record.setClientRestoreId(("run-" + digits).c_str());
        // Appended at the end, so entries added from number 0 upwards have their number as their
        // index.
        history.addHistoryData(&record, '2');
    }

    // The state of the entry at `index` in the history file.
    char savedStatus(int64_t index) const {
        // Loads the file anew on each call, so the answer does not depend on the history the
        // window holds.
        HistoryList list;
        EXPECT_EQ(getRestoreHistoryList(&list, accountId_.c_str(), -1, -1), kOk);
        const HistoryData* entry = list.getHistoryData(index);
        // 'x' is no status, so a missing entry fails the comparison instead of passing for a real
        // state.
        return entry != nullptr ? entry->getStatus() : 'x';
    }

    std::vector<std::shared_ptr<QVDRestoreStateWindowController>> opened;
};

TEST_F(RestoreStateWindowTest, TheListRepairsAndSavesOnLoadPagesAndRepairsOnTheTickWithoutSaving) {
    // The latest run was left running by a client that quit; a restore that
    // did not run shows no state; 101 runs make two pages.
    addPastRun(0, '0', 0, "");
    addPastRun(1, '2', '1', "20240501120000");
    addPastRun(2, '3', 0, "");
    // Numbers 3 to 100 bring the total to 101, one more than a page holds.
    for (int n = 3; n < 101; ++n) addPastRun(n, '1', 0, "20240501130000");
    ASSERT_EQ(history.getCount(), 101);

    const auto window = openList();
    EXPECT_EQ(history.getHistoryData(0)->getStatus(), '2');
    // The fixture's registry runs nothing under this id, so loading treats the entry as stale and
    // gives it the unexpected reason '9'.
    EXPECT_EQ(history.getHistoryData(0)->getErrorStatus(), '9');
    // The repair made on load has reached the file, not just the list in memory.
    EXPECT_EQ(savedStatus(0), '2');
    EXPECT_TRUE(prompter.codes().empty());
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1 / 2"));
    EXPECT_EQ(window->rowPanels().size(), 100u);
    EXPECT_EQ(window->detailButtons().size(), 100u);
    EXPECT_FALSE(window->btnListPrev->isEnabled());
    EXPECT_TRUE(window->btnListNext->isEnabled());
    EXPECT_EQ(window->endAtViews()[1]->text(), QStringLiteral("2024/05/01\r\n12:00:00"));
    EXPECT_TRUE(window->endAtViews()[0]->text().isEmpty());
    EXPECT_TRUE(window->statusViews()[2]->text().isEmpty()) << "a run that did not run shows no state";
    EXPECT_FALSE(window->statusViews()[0]->text().isEmpty());
    renderShot(window->window(), "QVDRestoreStateWindow-list");

    // A run found running with an end date and no reason, its restore over:
    // completed at the next tick, in memory only.
    history.getHistoryData(1)->setStatus('0');
    // Entry 1 was interrupted with reason '1'. With the reason cleared and its end date kept, it
    // matches the rule table's "stale, ended cleanly".
    history.getHistoryData(1)->setErrorStatus(0);
    window->tmrCheckRestore_Tick();
    EXPECT_EQ(history.getHistoryData(1)->getStatus(), '1');
    // The file still holds the '2' from loading, which shows that the tick did not save.
    EXPECT_EQ(savedStatus(1), '2');

    QTest::mouseClick(window->btnListNext, Qt::LeftButton);
    // Waits for the row count as well as the page number, so that the checks below do not meet the
    // first page's rows.
    ASSERT_TRUE(spinUntil([&] { return window->page() == 2 && window->rowPanels().size() == 1u; }));
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("2 / 2"));
    EXPECT_TRUE(window->btnListPrev->isEnabled());
    EXPECT_FALSE(window->btnListNext->isEnabled());
    EXPECT_EQ(window->detailButtons().size(), 1u) << "every row has its detail";
}

TEST_F(RestoreStateWindowTest, AnEmptyHistoryShowsOnePageWithoutRows) {
    const auto window = openList();
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1 / 1"));
    // No rows, yet the page text reads "1 / 1" and both page buttons are off, since there is
    // nowhere to go.
    EXPECT_TRUE(window->rowPanels().empty());
    EXPECT_FALSE(window->btnListPrev->isEnabled());
    EXPECT_FALSE(window->btnListNext->isEnabled());
}

TEST_F(RestoreStateWindowTest, DetailBackForcedDisplayAndTheBackupTab) {
    addTimedFile(folderId, "手順書.txt", "restore me", 1500000000);
    takePoint();
    HistoryData* record = addRun(makeLocalFolder("state-detail"));
    // A copy of the id, used later to force the display of this same run.
    const std::string id = record->getClientRestoreId();
    // The run has to be over before the list opens, so that the detail appears as a display window
    // and not as a live one.
    runToEnd(*record);
    ASSERT_EQ(history.getHistoryData(0)->getStatus(), '1');

    // Detail: the run's window shows its files, the list hides; Back brings it.
    const auto window = openList();
    ASSERT_EQ(window->detailButtons().size(), 1u);
    QTest::mouseClick(window->detailButtons()[0], Qt::LeftButton);
    ASSERT_EQ(registry->windows().size(), 1u);
    const auto detail = registry->windows().front();
    EXPECT_TRUE(detail->isVisible());
    // Mode '4' is the display mode, which a live run's window also changes to when its run ends.
    EXPECT_EQ(detail->getMode(), '4');
    EXPECT_FALSE(window->isVisible());
    // The detail opens where the list stands; moved, it takes the list along.
    EXPECT_EQ(detail->getLocation(), window->getLocation());
    // Moved on both axes, so a list that followed in only one direction would be noticed.
    const QPointF left = detail->getLocation() + QPointF(40, -30);
    detail->moveToLocation(left);
    detail->btnBack_Click();
    // Back shows the list and loads it again, so the rows are read only after loading has ended.
    ASSERT_TRUE(spinUntil([&] { return window->isVisible() && !window->isLoading(); }));
    EXPECT_EQ(window->getLocation(), left);
    EXPECT_EQ(window->rowPanels().size(), 1u);

    // A forced display opens the run's detail and leaves its list hidden.
    const auto forced = openList(id.c_str());
    EXPECT_FALSE(forced->isVisible());
    // The forced id is used up by the first display. If it stayed set, coming Back to the list
    // could lead straight into the detail again.
    EXPECT_EQ(forced->forceDisplayClientRestoreId(), nullptr);
    ASSERT_FALSE(registry->windows().empty());
    // The last window in the registry is the one just opened; its id is checked below.
    const auto shown = registry->windows().back();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->getClientRestoreId(), id);
    shown->btnBack_Click();
    ASSERT_TRUE(spinUntil([&] { return forced->isVisible(); }));
    // An id that names no run shows the list.
    EXPECT_TRUE(openList("no-such-run")->isVisible());

    // The backup tab closes the list and names the backup state window.
    QTest::mouseClick(window->picBackupState, Qt::LeftButton);
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(window->getOpenFormId(), QVDRestoreStateWindowController::kFormBackupState);
    EXPECT_TRUE(prompter.codes().empty());
}

// A restore that runs keeps its state and shows it; the rows of a finished
// and an interrupted one show theirs.
TEST_F(RestoreStateWindowTest, ARunningRestoreShowsThatItRuns) {
    class OneRunning : public QVDRestoreManagement {
    public:
        std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override {
            return {};
        }
        // run-100000 is the id addPastRun gives to number 0, so the first entry counts as live and
        // the other two do not.
        char checkExecRestore(const char* id) override { return std::string(id) == "run-100000" ? '2' : '0'; }
        void cancelRestore(const char*) override {}
        void closeAllErrorSkipDialogs() override {}
        std::optional<std::string> getForceDisplayClientRestoreId() const override { return std::nullopt; }
        void setForceDisplayClientRestoreId(const char*) override {}
    } runs;
    addPastRun(0, '0', 0, "");
    addPastRun(1, '1', 0, "20240501120000");
    addPastRun(2, '2', '1', "20240501120500");
    // Built by hand because openList always passes the fixture's registry. It is therefore not in
    // opened, and the test has to close it itself while runs still exists.
    auto window = makeShared<QVDRestoreStateWindowController>();
    window->setLoginData(&login_);
    window->setForceLogout(&forceLogout);
    window->setRestoreHistoryList(&history);
    window->setRestoreManagement(&runs);
    window->showSelf();
    ASSERT_TRUE(spinUntil([&] { return !window->isLoading(); }));
    // With mode '2' reported for its id, loading leaves the entry at '0' instead of marking it as
    // stale.
    EXPECT_EQ(history.getHistoryData(0)->getStatus(), '0');
    ASSERT_EQ(window->statusViews().size(), 3u);
    // The reason is part of the text: status '2' with reason '1' gives the second line (中断).
    const QString shown[] = {QStringLiteral("実行中"), QStringLiteral("完了"), QStringLiteral("未完了\r\n(中断)")};
    for (size_t row = 0; row < 3; ++row) EXPECT_EQ(window->statusViews()[row]->text(), shown[row]) << row;
    // The tick asks about the entry again and must leave a live run's text as it was.
    window->tmrCheckRestore_Tick();
    EXPECT_EQ(window->statusViews()[0]->text(), shown[0]);
    renderShot(window->window(), "QVDRestoreStateWindow-running");
    window->closeSelf();
}

// The texts of the row's cells, left to right.
std::vector<QString> cellTextsOf(const QWidget* row) {
    std::vector<QString> texts;
    // Direct children only, so labels nested inside a cell are not counted. Qt returns them in
    // child order, so the result reads left to right only if the row adds its cells that way.
    for (const QLabel* cell : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) texts.push_back(cell->text());
    return texts;
}

TEST_F(RestoreStateWindowTest, TheBackupListShowsItsRunsRepairsTheStaleOneAndLeadsToTheRestoreList) {
    HistoryList backups;
    // The position is also the row number in the checks below: 0 was left running, 1 did not run,
    // 2 waits, 3 completed and 4 was interrupted.
    const struct {
        char status;
        char reason;
        const char* endAt;
    } runs[] = {{'0', 0, ""}, {'3', '4', ""}, {'4', 0, ""}, {'1', 0, "20240601121000"}, {'2', '1', "20240601110500"}};
    int n = 0;
    for (const auto& run : runs) {
        HistoryData entry;
        // 1000 + n supplies the minutes and seconds, so n = 2 gives 20240601121002, a full
        // 14-digit time.
        entry.setStartAt(("2024060112" + std::to_string(1000 + n)).c_str());
        entry.setEndAt(run.endAt);
        entry.setFromFolder("/home/yamada/デスクトップ/請求書");
        entry.setFileCount(12);
        entry.setFileSizeText("1.2MB");
        entry.setStatus(run.status);
        entry.setErrorStatus(run.reason);
        // n advances here, after the start time has used it, so an entry's start and id share the
        // same number.
        entry.setClientAutobackupId(("backup-" + std::to_string(n++)).c_str());
        backups.addHistoryData(&entry, '2');
    }
    // Nothing runs under this management, which is what makes entry 0 stale. Declared before the
    // window, it outlives the window's pointer to it.
    IdleBackupManagement idle;
    auto window = makeShared<QVDBackupStateWindowController>();
    window->setLoginData(&login_);
    window->setForceLogout(&forceLogout);
    window->setBackupHistoryList(&backups);
    window->setBackupManagement(&idle);
    window->showSelf();
    ASSERT_TRUE(spinUntil([&] { return !window->isLoading(); }));

    // The run left running by a client that quit: not completed, unexpected; saved.
    EXPECT_EQ(backups.getHistoryData(0)->getStatus(), '2');
    // The backup list follows the same load rule as the restore list: no live run behind a '0'
    // gives '2' with reason '9'.
    EXPECT_EQ(backups.getHistoryData(0)->getErrorStatus(), '9');
    HistoryList saved;
    ASSERT_EQ(getBackupHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
    // All five entries are in the file, so saving a repair writes the whole history and not just
    // the changed entry.
    ASSERT_EQ(saved.getCount(), 5);
    EXPECT_EQ(saved.getHistoryData(0)->getStatus(), '2');
    EXPECT_TRUE(prompter.codes().empty());

    ASSERT_EQ(window->rowPanels().size(), 5u);
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1 / 1"));
    // start, end, folder, count, size, the state cell
    const std::vector<QString> completed = cellTextsOf(window->rowPanels()[3]);
    // Checked before the cells are read by index, since a shorter row would make those reads go
    // out of bounds.
    ASSERT_EQ(completed.size(), 6u);
    EXPECT_EQ(completed[1], QStringLiteral("2024/06/01\r\n12:10:00"));
    EXPECT_EQ(completed[2], QStringLiteral("/home/yamada/デスクトップ/請求書"));
    EXPECT_EQ(completed[3], QStringLiteral("12ファイル"));
    EXPECT_EQ(completed[4], QStringLiteral("1.2MB"));
    // Every entry was given 12 files and 1.2MB, so the empty cells come from the state and not
    // from missing values.
    for (const size_t row : {1u, 2u}) {  // not run, waiting: no count, no size
        const std::vector<QString> cells = cellTextsOf(window->rowPanels()[row]);
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_TRUE(cells[3].isEmpty() && cells[4].isEmpty()) << row;
        EXPECT_FALSE(window->statusViews()[row]->text().isEmpty()) << row;
    }
    renderShot(window->window(), "QVDBackupStateWindow-list");

    // Clicked first, while the window is still open: its own tab must change nothing, whereas the
    // restore tab closes the window.
    QTest::mouseClick(window->picBackupState, Qt::LeftButton);
    EXPECT_FALSE(window->isClosed()) << "its own tab";
    QTest::mouseClick(window->picRestoreState, Qt::LeftButton);
    EXPECT_TRUE(window->isClosed());
    // The window only names the form to open next; the test checks that id and opens no restore
    // list.
    EXPECT_EQ(window->getOpenFormId(), QVDBackupStateWindowController::kFormRestoreState);
}

}  // namespace
}  // namespace tenmori::test
