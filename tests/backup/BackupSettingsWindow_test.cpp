// The backup tab of the settings windows: switches, destination, source
// folders with their run links, the child steps and the tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSysInfo>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backup/BackupSettingsFixture.h"
#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "backup/RunHistoryRules.h"
#include "common/RenderShot.h"
#include "core/BackupFolderData.h"
#include "core/FileHelpers.h"
#include "core/Md5.h"
#include "platform/ui/Clock.h"
#include "storage/HistoryFiles.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"

namespace tenmori::test {
namespace {

namespace fs = std::filesystem;
using Settings = QVDBackupSettingsWindowController;

class BackupSettingsWindowTest : public BackupSettingsFixture {
protected:
    std::shared_ptr<Settings> openSettings() {
        auto window = make<Settings>();
        window->showSelf();
        EXPECT_TRUE(spinUntil([&] { return !window->isFileDetailBusy(); }, 30000));
        return window;
    }

    // Holds the backup uploads until `release` is set.
    void holdUploads(std::atomic<bool>* release) {
        fake::Fault hold;
        hold.holdUntil = release;
        svc().injectFault(kBackupUploadPath, 1000, hold);
    }

    // The account folder's merged lists, by name.
    std::vector<std::string> mergedLists() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(accountFolder(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("QVDBackupHistoryFileMergedList", 0) == 0) names.push_back(name);
        }
        return names;
    }

    std::string accountFolder() const {
        std::string path;
        EXPECT_EQ(getBackupHistoryFilepath(&path, accountId_.c_str(), nullptr, "QVDBackupHistoryList.dat",
                                           kLocationDataFolder, true),
                  0);
        return fs::path(path).parent_path().string();
    }

    void writeMergedList(const std::string& suffix) {
        writeWholeFile(accountFolder() + "/QVDBackupHistoryFileMergedList" + suffix, "list");
    }

    // A backup of the first configured folder started with its run link,
    // waited for.
    void runNow() {
        auto window = openSettings();
        ASSERT_FALSE(window->execLinks().empty());
        window->lnkExec_LinkClicked(0);
        ASSERT_TRUE(runsEnded());
        settleEvents();
        window->closeSelf();
    }

    // How a change of destination meets the service: the current
    // destination kept, or lost (deleted on the service with what it held)
    // before the change, and then either named again (a new folder) or its
    // id given by the service to the folder the change names.
    enum class Loss { None, NamedAgain, IdGivenAgain };

    // The destination step opened from the settings window, given `name`
    // and gone on with 次へ. A loss happens while the settings window shows
    // the destination, before the step opens; the id is given again once
    // the step has read the destination.
    void changeDestinationInSettings(const std::string& name, Loss loss) {
        auto window = openSettings();
        fake::StorageNode lost;
        if (loss != Loss::None) lost = loseFolder(backupSettings->getToFolderId());
        window->btnChangeToFolder_Click();
        QVDToFolderInputWindowController* step = window->toFolderInputScreen();
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(spinUntil([&] { return !step->isBusy(); }, 30000));
        if (loss == Loss::IdGivenAgain) giveIdAgain(lost, name);
        step->txtFolderName->setText(QString::fromStdString(name));
        step->btnNext_Click();
        ASSERT_TRUE(spinUntil([&] { return window->toFolderInputScreen() == nullptr; }, 30000));
        ASSERT_TRUE(spinUntil([&] { return !window->isFileDetailBusy(); }, 30000));
        EXPECT_EQ(window->lblToFolderPath->text(), destinationPath(name.c_str()));
        window->closeSelf();
    }

    // The first-run steps walked again over settings not set up (the source
    // folder still configured): the destination `name`, the same source,
    // the schedule. A loss happens first; the id is given again once the
    // first step has read the destination.
    void changeDestinationInSetup(const std::string& name, const std::string& source, Loss loss) {
        fake::StorageNode lost;
        if (loss != Loss::None) lost = loseFolder(backupSettings->getToFolderId());
        backupSettings->setBackupTimingFlg('0');
        ASSERT_EQ(backupSettings->save(), 0);
        auto first = make<QVDToFolderInputWindowController>();
        first->showSelf();
        ASSERT_TRUE(spinUntil([&] { return !first->isBusy(); }, 30000));
        if (loss == Loss::IdGivenAgain) giveIdAgain(lost, name);
        first->txtFolderName->setText(QString::fromStdString(name));
        first->btnNext_Click();
        ASSERT_TRUE(spinUntil([&] { return first->fromFolderInputScreen() != nullptr; }, 30000));
        QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
        picker.answerNext(QString::fromStdString(source));
        second->btnSelectFolder_Click();
        ASSERT_NO_FATAL_FAILURE(completeFromTheSource(second));
        ASSERT_TRUE(first->isClosed());
        EXPECT_EQ(first->getOpenFormId(), 19);
        EXPECT_EQ(backupSettings->getToFolderId(), first->toFolderId());
    }

    // The md5 of each file below a stored destination, by its path below
    // the backed-up folder `top` ("/<top>/..." on the service).
    static std::map<std::string, std::string> storedDigests(const std::string& destination, const std::string& top) {
        std::map<std::string, std::string> digests;
        for (const auto& [path, content] : serverTree(destination)) {
            const std::string prefix = "/" + top;
            if (content == "/" || path.rfind(prefix + "/", 0) != 0) continue;
            digests[path.substr(prefix.size())] = mallocMd5String(content.c_str());
        }
        return digests;
    }
    static std::map<std::string, std::string> localDigests(const std::string& folder) {
        std::map<std::string, std::string> digests;
        for (const auto& [path, content] : localTree(folder)) {
            if (content != "/") digests[path] = mallocMd5File((folder + path).c_str());
        }
        return digests;
    }
};

TEST_F(BackupSettingsWindowTest, TheSwitchesAreRefusedWhileABackupRunsAndAskWhereTheyMust) {
    const std::string source = addSourceFolder("switch-running");
    writeBackupTree(source, {{"/a.txt", "a"}});
    auto window = openSettings();
    EXPECT_TRUE(window->autoBackupShown());
    EXPECT_EQ(window->lblToFolderPath->text(), destinationPath(kDestinationName));
    EXPECT_EQ(window->lblBackupTiming->text().left(2), QStringLiteral("毎日"));

    // The server comparison asks only when turning on; "いいえ" leaves it off.
    prompts.answerNext(false);
    window->btnServerFileExistsCheckYesNo_Click();
    EXPECT_FALSE(window->serverFileExistsCheckShown());
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("MWPCB022")));
    prompts.answerNext(true);
    window->btnServerFileExistsCheckYesNo_Click();
    EXPECT_TRUE(window->serverFileExistsCheckShown());
    EXPECT_TRUE(savedSettings()->getServerFileExistsCheckFlg());
    prompts.clear();
    window->btnServerFileExistsCheckYesNo_Click();
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_FALSE(savedSettings()->getServerFileExistsCheckFlg());
    window->btnHideFileBackupYesNo_Click();
    EXPECT_TRUE(savedSettings()->getHideFileBackupFlg());

    // Automatic backup on needs a destination.
    window->btnBackupOnOff_Click();
    EXPECT_FALSE(savedSettings()->getAutoBackupFlg());
    backupSettings->setToFolderId("");
    window->btnBackupOnOff_Click();
    EXPECT_EQ(prompts.codes(), std::vector<int>{1031});
    EXPECT_FALSE(window->autoBackupShown());
    backupSettings->setToFolderId(destinationId.c_str());

    // While a run goes every switch, the schedule and the destination are refused.
    std::atomic<bool> release{false};
    holdUploads(&release);
    window->lnkExec_LinkClicked(0);
    ASSERT_TRUE(waitFor([] { return !requestsMatching(kBackupUploadPath).empty(); }));
    prompts.clear();
    window->btnBackupOnOff_Click();
    window->btnServerFileExistsCheckYesNo_Click();
    window->btnHideFileBackupYesNo_Click();
    window->btnChangeBackupTiming_Click();
    window->btnChangeToFolder_Click();
    EXPECT_EQ(prompts.codes(), std::vector<int>(5, 1011));
    EXPECT_EQ(window->backupTimingInputScreen(), nullptr);
    EXPECT_EQ(window->toFolderInputScreen(), nullptr);
    EXPECT_TRUE(savedSettings()->getHideFileBackupFlg());
    release = true;
    svc().clearFaults();
    EXPECT_TRUE(runsEnded());
}

TEST_F(BackupSettingsWindowTest, RunNowStartsAManualRunThatTheLinkStops) {
    const std::string first = addSourceFolder("run-first");
    const std::string second = addSourceFolder("run-second");
    writeBackupTree(first, {{"/a.txt", "a"}, {"/b.txt", "b"}});
    auto window = openSettings();
    ASSERT_EQ(window->execLinks().size(), 2u);
    EXPECT_EQ(window->execLinks()[0]->text(), QStringLiteral("今すぐ実行する"));
    ASSERT_NE(window->pollTimer(), nullptr);
    EXPECT_EQ(window->pollTimer()->interval(), 5000);

    std::atomic<bool> release{false};
    holdUploads(&release);
    window->lnkExec_LinkClicked(0);
    ASSERT_EQ(history->getCount(), 1);
    const HistoryData* entry = history->getHistoryData(0);
    EXPECT_EQ(entry->getExecutionType(), '2');
    EXPECT_EQ(std::string(entry->getFromFolder()), first);
    EXPECT_EQ(std::string(entry->getFromFileId()), kBackupAddDate);
    const std::string id = entry->getClientAutobackupId();
    EXPECT_EQ(std::string(savedSettings()->getBackupFolderData(0)->getClientAutobackupId()), id);
    EXPECT_EQ(registry->checkExecBackup(id.c_str()), '2');
    EXPECT_EQ(window->execLinks()[0]->text(), QStringLiteral("中断する"));
    EXPECT_EQ(window->statusLabels()[0]->text(), QStringLiteral("実行中"));
    ASSERT_TRUE(waitFor([] { return !requestsMatching(kBackupUploadPath).empty(); }));
    window->tmrCheckAutobackup_Tick();
    EXPECT_EQ(window->execLinks()[0]->text(), QStringLiteral("中断する"));
    EXPECT_EQ(window->execLinks()[1]->text(), QStringLiteral("今すぐ実行する"));
    renderShot(window->window(), "QVDBackupSettingsWindow-running");

    // Another folder's run waits for this one.
    window->lnkExec_LinkClicked(1);
    EXPECT_EQ(prompts.codes(), std::vector<int>{1029});
    // Releasing the running folder is refused.
    window->lnkRelease_LinkClicked(0);
    EXPECT_EQ(prompts.codes(), (std::vector<int>{1029, 1011}));

    // The link stops it.
    window->lnkExec_LinkClicked(0);
    EXPECT_EQ(registry->checkExecBackup(id.c_str()), '3');
    window->lnkExec_LinkClicked(0);
    EXPECT_EQ(prompts.last().kind, PromptKind::Information);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("MIPCD003")));
    release = true;
    svc().clearFaults();
    ASSERT_TRUE(runsEnded());
    ASSERT_TRUE(spinUntil([&] { return window->execLinks()[0]->text() == QStringLiteral("今すぐ実行する"); }));
    EXPECT_EQ(window->statusLabels()[0]->text(), QString());
    EXPECT_EQ(std::string(savedSettings()->getBackupFolderData(0)->getClientAutobackupId()), "");
    window->closeSelf();
    EXPECT_EQ(window->pollTimer(), nullptr);
}

// The registry as a backup history window finds it in the moment a run is
// handed over: just before the run's window exists, the window's load
// repairs the history under its guard, as its worker does.
class HistoryLoadBeforeTheRun final : public QVDBackupManagement {
public:
    HistoryLoadBeforeTheRun(QVDBackupManagement& runs, HistoryList& history) : runs_(runs), history_(history) {}

    char checkExecBackup(const char* id) override { return runs_.checkExecBackup(id); }
    char announceBackup(const char* id, char mode) override { return runs_.announceBackup(id, mode); }
    void withdrawBackup(const char* id) override { runs_.withdrawBackup(id); }
    int execBackup(const HistoryData* entry, char execution, CompletedHandler completed, QVariant userInfo) override {
        {
            std::lock_guard guard(historyListLock(&history_));
            repairStaleRunsOnLoad(
                history_, [](const HistoryData& e) { return e.getClientAutobackupId(); },
                [this](const char* id) { return runs_.checkExecBackup(id); });
        }
        return runs_.execBackup(entry, execution, std::move(completed), std::move(userInfo));
    }
    void cancelBackup(const char* id) override { runs_.cancelBackup(id); }
    void closeAllErrorSkipDialogs() override { runs_.closeAllErrorSkipDialogs(); }
    void nolinkBackupFolderDataDelete() override { runs_.nolinkBackupFolderDataDelete(); }
    std::optional<std::string> getForceDisplayClientAutobackupId() const override {
        return runs_.getForceDisplayClientAutobackupId();
    }
    void setForceDisplayClientAutobackupId(const char* id) override { runs_.setForceDisplayClientAutobackupId(id); }

private:
    QVDBackupManagement& runs_;
    HistoryList& history_;
};

// A run started with the run link counts as going from the moment its entry
// is in the history: a history window that loads meanwhile leaves it
// running, and the run goes on.
TEST_F(BackupSettingsWindowTest, RunNowCountsAsGoingOnceItsEntryIsInTheHistory) {
    const std::string source = addSourceFolder("run-announced");
    writeBackupTree(source, {{"/a.txt", "a"}});
    auto window = openSettings();
    HistoryLoadBeforeTheRun loading(*registry, *history);
    window->setBackupManagement(&loading);
    std::atomic<bool> release{false};
    holdUploads(&release);

    window->lnkExec_LinkClicked(0);
    ASSERT_EQ(history->getCount(), 1);
    const HistoryData* entry = history->getHistoryData(0);
    EXPECT_EQ(entry->getStatus(), '0');
    EXPECT_EQ(entry->getErrorStatus(), 0);
    EXPECT_EQ(registry->checkExecBackup(entry->getClientAutobackupId()), '2');
    EXPECT_EQ(registry->windows().size(), 1u);
    release = true;
    svc().clearFaults();
    ASSERT_TRUE(runsEnded());
    window->closeSelf();
}

// The run link's texts and colours, the release link's colour and the
// running state's hint where the progress is, for a folder at rest and
// for one whose run goes; the schedule one time a line.
TEST_F(BackupSettingsWindowTest, TheLinksAndTheScheduleShowAsSet) {
    const std::string source = addSourceFolder("links-colours");
    writeBackupTree(source, {{"/a.txt", "a"}});
    auto window = openSettings();
    std::atomic<bool> release{false};
    holdUploads(&release);
    const QColor pink(221, 40, 127);
    const QColor blue(12, 67, 186);
    struct Case {
        const char* name;
        bool running;
        const char* text;
        QColor colour;
        bool hint;
    };
    const Case cases[] = {
        {"at rest", false, "今すぐ実行する", blue, false},
        {"running", true, "中断する", pink, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) {
            window->lnkExec_LinkClicked(0);
            ASSERT_TRUE(waitFor([] { return !requestsMatching(kBackupUploadPath).empty(); }));
        }
        for (bool polled : {false, true}) {
            if (polled) window->tmrCheckAutobackup_Tick();
            ASSERT_EQ(window->execLinks().size(), 1u);
            EXPECT_EQ(window->execLinks()[0]->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(window->execLinks()[0]->linkEnabledColor().name().toStdString(), c.colour.name().toStdString());
            const QString hint = window->statusLabels()[0]->toolTip();
            EXPECT_EQ(hint.contains(QStringLiteral("履歴")), c.hint) << hint.toStdString();
            EXPECT_EQ(window->execLinks()[0]->toolTip().contains(QStringLiteral("履歴")), c.hint);
        }
        QVDLink* releaseLink = nullptr;
        for (QVDLink* link : window->window()->findChildren<QVDLink*>()) {
            if (link->text() == QStringLiteral("設定解除")) releaseLink = link;
        }
        ASSERT_NE(releaseLink, nullptr);
        EXPECT_EQ(releaseLink->linkEnabledColor().name().toStdString(), pink.name().toStdString());
    }
    renderShot(window->window(), "QVDBackupSettingsWindow-running-hint");
    // The hint as a pointer resting on the running state shows it.
    QVDStatusLabel* running = window->statusLabels()[0];
    QToolTip::showText(running->mapToGlobal(QPoint(4, 4)), running->toolTip(), running);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    }
    if (tip != nullptr) renderShot(tip, "QVDBackupSettingsWindow-running-hint-tip");
    QToolTip::hideText();
    release = true;
    svc().clearFaults();
    ASSERT_TRUE(runsEnded());

    struct Schedule {
        char kind;
        std::vector<std::pair<int, int>> times;
        const char* shown;
    };
    const Schedule schedules[] = {
        {'1', {{21, 30}}, "毎日 21時30分"},
        {'1', {{6, 5}, {12, 0}, {23, 45}}, "毎日 06時05分\n12時00分\n23時45分"},
        {'2', {{9, 0}, {18, 0}}, "毎週月金 09時00分\n18時00分"},
    };
    for (const Schedule& schedule : schedules) {
        SCOPED_TRACE(schedule.shown);
        backupSettings->setBackupTimingFlg(schedule.kind);
        backupSettings->setBackupTimingWeekMonday(schedule.kind == '2');
        backupSettings->setBackupTimingWeekFriday(schedule.kind == '2');
        for (int slot = 1; slot <= 3; ++slot) {
            const bool used = slot <= static_cast<int>(schedule.times.size());
            backupSettings->setBackupTimingHour(slot, used ? schedule.times[slot - 1].first : 99);
            backupSettings->setBackupTimingMin(slot, used ? schedule.times[slot - 1].second : 99);
        }
        ASSERT_EQ(window->dispScreen(), 0);
        EXPECT_EQ(window->lblBackupTiming->text().toStdString(), schedule.shown);
        // Every line in view.
        const QRect needed = window->lblBackupTiming->fontMetrics().boundingRect(
            QRect(0, 0, window->lblBackupTiming->width(), 1000), Qt::TextWordWrap, window->lblBackupTiming->text());
        EXPECT_LE(needed.height(), window->lblBackupTiming->height());
    }
    renderShot(window->window(), "QVDBackupSettingsWindow-three-times");
    window->closeSelf();
}

TEST_F(BackupSettingsWindowTest, AStaleRunIdIsClearedUnlessItsEntryWaits) {
    addSourceFolder("stale-one");
    addSourceFolder("stale-waiting");
    HistoryData* waiting = addEntry(backupSettings->getBackupFolderData(1)->getFolderPath(), '1');
    waiting->setStatus('4');
    backupSettings->getBackupFolderData(0)->setClientAutobackupId("0123456789abcdef0123456789abcdef");
    backupSettings->getBackupFolderData(1)->setClientAutobackupId(waiting->getClientAutobackupId());
    ASSERT_EQ(backupSettings->save(), 0);
    auto window = openSettings();
    const auto saved = savedSettings();
    EXPECT_EQ(std::string(saved->getBackupFolderData(0)->getClientAutobackupId()), "");
    EXPECT_EQ(std::string(saved->getBackupFolderData(1)->getClientAutobackupId()),
              std::string(waiting->getClientAutobackupId()));
    // Its run link answers that a backup waits.
    window->lnkExec_LinkClicked(1);
    EXPECT_EQ(prompts.codes(), std::vector<int>{1029});
    EXPECT_EQ(history->getCount(), 1);
}

TEST_F(BackupSettingsWindowTest, ReleasingAFolderAsksWithItsPath) {
    const std::string only = addSourceFolder("release-only");
    auto window = openSettings();
    renderShot(window->window(), "QVDBackupSettingsWindow-one");
    prompts.answerNext(false);
    window->lnkRelease_LinkClicked(0);
    EXPECT_TRUE(prompts.last().text.startsWith(QString::fromStdString(only)));
    EXPECT_EQ(savedSettings()->getBackupFolderDataCount(), 1);
    // Clicked as the user clicks it: the list is drawn again under the link.
    QVDLink* release = nullptr;
    for (QVDLink* link : window->window()->findChildren<QVDLink*>()) {
        if (link->text() == QStringLiteral("設定解除")) release = link;
    }
    ASSERT_NE(release, nullptr);
    prompts.answerNext(true);
    QTest::mouseClick(release, Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(savedSettings()->getBackupFolderDataCount(), 0);
    EXPECT_TRUE(window->execLinks().empty());
    EXPECT_TRUE(window->autoBackupShown());
    window->lnkRelease_LinkClicked(0);
    EXPECT_EQ(prompts.codes().back(), 9003);
}

TEST_F(BackupSettingsWindowTest, ADestinationOnAnotherPathRemovesTheMergedLists) {
    struct Case {
        const char* name;
        const char* typed;
        bool removed;
    };
    const Case cases[] = {
        {"the same folder", kDestinationName, false},
        {"another folder", "別のバックアップ先", true},
    };
    for (const Case& c : cases) {
        writeMergedList("_20240101090000.dat");
        writeMergedList("_20240102090000.dat");
        auto window = openSettings();
        window->btnChangeToFolder_Click();
        QVDToFolderInputWindowController* step = window->toFolderInputScreen();
        ASSERT_NE(step, nullptr) << c.name;
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(spinUntil([&] { return !step->isBusy(); }, 30000));
        step->txtFolderName->setText(QString::fromUtf8(c.typed));
        step->btnNext_Click();
        ASSERT_TRUE(spinUntil([&] { return window->toFolderInputScreen() == nullptr; }, 30000)) << c.name;
        ASSERT_TRUE(spinUntil([&] { return !window->isFileDetailBusy(); }, 30000));
        EXPECT_TRUE(window->isVisible()) << c.name;
        EXPECT_EQ(window->lblToFolderPath->text(), destinationPath(c.typed)) << c.name;
        EXPECT_EQ(mergedLists().empty(), c.removed) << c.name;
        window->closeSelf();
    }
}

// A change of destination to another folder, whichever way the user makes
// it (the settings window's step, the setup steps walked again) and however
// it meets the service (the destination kept; lost and named again; lost and
// its id given by the service to the folder named next), takes the source's
// merged list away at once, and the next run sends every file, whatever the
// earlier run recorded and with or without the comparison with the service:
// the new destination holds each file, md5 for md5. A destination kept keeps
// the merged list and sends only what changed.
TEST_F(BackupSettingsWindowTest, ARunAfterAChangeOfDestinationSendsEveryFile) {
    enum class Way { Kept, Settings, Setup };
    struct Row {
        const char* name;
        Way way;
        Loss loss;
    };
    const Row rows[] = {
        {"kept", Way::Kept, Loss::None},
        {"the settings window's step", Way::Settings, Loss::None},
        {"the settings window's step, the destination lost and named again", Way::Settings, Loss::NamedAgain},
        {"the settings window's step, the lost destination's id given again", Way::Settings, Loss::IdGivenAgain},
        {"the setup steps", Way::Setup, Loss::None},
        {"the setup steps, the destination lost and named again", Way::Setup, Loss::NamedAgain},
        {"the setup steps, the lost destination's id given again", Way::Setup, Loss::IdGivenAgain},
    };
    const TreeMap files = {{"/a.txt", "a"}, {"/sub/b.txt", "bb"}, {"/sub/c.txt", "ccc"}};
    const std::set<std::string> everyName = {"a.txt", "b.txt", "c.txt"};
    int round = 0;
    for (const Row& row : rows) {
        for (const bool historyMatches : {true, false}) {
            for (const bool serverCheck : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (historyMatches ? ", unchanged" : ", touched") +
                             (serverCheck ? ", compared with the service" : ""));
                ++round;
                const std::string number = std::to_string(10 + round);
                const std::string oldName = "移動前" + number;
                std::string oldId;
                ASSERT_EQ(api::setUploadFolder(&oldId, &settings_, &client_, sessionId_.c_str(), oldName.c_str()), 0);
                while (backupSettings->getBackupFolderDataCount() > 0) backupSettings->deleteBackupFolderData(0);
                backupSettings->setToFolderId(oldId.c_str());
                backupSettings->setBackupTimingFlg('1');
                backupSettings->setServerFileExistsCheckFlg(serverCheck);
                const std::string addDate = "202402" + number + "090000";
                const std::string top = "change-" + number;
                const std::string source = addSourceFolder(top, addDate.c_str());
                writeBackupTree(source, files);
                const std::string merged = accountFolder() + "/QVDBackupHistoryFileMergedList_" + addDate + ".dat";

                runNow();
                ASSERT_EQ(storedDigests(oldId, top), localDigests(source));
                ASSERT_TRUE(fs::exists(merged));
                if (!historyMatches) {
                    for (const auto& [path, content] : files) setFileTime(source + path, 1700000000 + round);
                }
                const std::string newName = row.loss == Loss::NamedAgain ? oldName : "移動後" + number;
                if (row.way == Way::Settings) changeDestinationInSettings(newName, row.loss);
                if (row.way == Way::Setup) changeDestinationInSetup(newName, source, row.loss);
                const std::string newId = backupSettings->getToFolderId();
                EXPECT_EQ(newId == oldId, row.way == Way::Kept || row.loss == Loss::IdGivenAgain);
                EXPECT_EQ(fs::exists(merged), row.way == Way::Kept);

                svc().clearRequests();
                prompts.clear();
                runNow();
                const std::vector<std::string> names = uploadedNames();
                const std::set<std::string> sent(names.begin(), names.end());
                EXPECT_EQ(sent, row.way == Way::Kept && historyMatches ? std::set<std::string>() : everyName);
                EXPECT_EQ(storedDigests(newId, top), localDigests(source));
                EXPECT_TRUE(prompts.codes().empty());
            }
        }
    }
}

TEST_F(BackupSettingsWindowTest, ADeletedDestinationIsReported) {
    svc().withState([&](fake::ServiceState& s) { s.removeNode(destinationId); });
    auto window = openSettings();
    EXPECT_EQ(prompts.codes(), std::vector<int>{1031});
    EXPECT_EQ(window->lblToFolderPath->text(), QString());
    EXPECT_FALSE(window->isClosed());
}

// バックアップ先 変更 opened after the settings window said the destination
// is gone (1031) proposes the computer's name without a message of its own;
// a destination lost after the settings window showed it is told by the
// step (1106), the one message the user sees of it.
TEST_F(BackupSettingsWindowTest, TheChangeOfALostDestinationSaysItOnce) {
    struct Row {
        const char* name;
        bool lostBeforeTheSettings;
        std::vector<int> codes;
    };
    const Row rows[] = {
        {"lost before the settings window opened", true, {1031}},
        {"lost while the settings window showed it", false, {1106}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string id;
        ASSERT_EQ(api::setUploadFolder(&id, &settings_, &client_, sessionId_.c_str(), row.name), 0);
        backupSettings->setToFolderId(id.c_str());
        prompts.clear();
        if (row.lostBeforeTheSettings) loseFolder(id);
        auto window = openSettings();
        if (!row.lostBeforeTheSettings) loseFolder(id);
        window->btnChangeToFolder_Click();
        QVDToFolderInputWindowController* step = window->toFolderInputScreen();
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(spinUntil([&] { return !step->isBusy(); }, 30000));
        EXPECT_EQ(prompts.codes(), row.codes);
        EXPECT_EQ(step->txtFolderName->text(), QSysInfo::machineHostName());
        EXPECT_FALSE(step->isClosed());
        window->closeSelf();
    }
}

// The destination lost on the service and seen so by the settings window
// (its read), or by its destination step opened and closed with its ×, the
// destination kept: the runs to it keep no claim on its id. When the
// service gives that id to a new folder, the next run sends every file,
// though none changed, to be held there md5 for md5.
TEST_F(BackupSettingsWindowTest, ALossSeenInTheSettingsLetsTheNextRunSendEveryFile) {
    struct Row {
        const char* name;
        bool seenByTheStep;
    };
    const Row rows[] = {{"seen by the settings window", false}, {"seen by the destination step", true}};
    const TreeMap files = {{"/a.txt", "a"}, {"/sub/b.txt", "bb"}};
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string number = std::to_string(30 + ++round);
        std::string id;
        ASSERT_EQ(api::setUploadFolder(&id, &settings_, &client_, sessionId_.c_str(), ("失う前" + number).c_str()), 0);
        while (backupSettings->getBackupFolderDataCount() > 0) backupSettings->deleteBackupFolderData(0);
        backupSettings->setToFolderId(id.c_str());
        backupSettings->setBackupTimingFlg('1');
        const std::string addDate = "202403" + number + "090000";
        const std::string top = "loss-" + number;
        const std::string source = addSourceFolder(top, addDate.c_str());
        writeBackupTree(source, files);
        runNow();
        ASSERT_EQ(storedDigests(id, top), localDigests(source));

        prompts.clear();
        fake::StorageNode lost;
        auto window = openSettings();
        if (row.seenByTheStep) {
            lost = loseFolder(id);
            window->btnChangeToFolder_Click();
            QVDToFolderInputWindowController* step = window->toFolderInputScreen();
            ASSERT_NE(step, nullptr);
            ASSERT_TRUE(spinUntil([&] { return !step->isBusy(); }, 30000));
            step->window()->close();
            ASSERT_TRUE(spinUntil([&] { return window->toFolderInputScreen() == nullptr; }, 30000));
            ASSERT_TRUE(spinUntil([&] { return !window->isFileDetailBusy(); }, 30000));
        } else {
            window->closeSelf();
            lost = loseFolder(id);
            window = openSettings();
        }
        EXPECT_FALSE(prompts.codes().empty());
        window->closeSelf();
        EXPECT_EQ(backupSettings->getToFolderId(), id);

        giveIdAgain(lost, "失った後" + number);
        svc().clearRequests();
        prompts.clear();
        runNow();
        const std::vector<std::string> names = uploadedNames();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(storedDigests(id, top), localDigests(source));
        EXPECT_TRUE(prompts.codes().empty());
    }
}

TEST_F(BackupSettingsWindowTest, TheStepsReturnAndTheTabsLeave) {
    addSourceFolder("steps-one");
    const std::string added = localFolder("steps-added");
    auto window = openSettings();
    EXPECT_EQ(window->getFormGroup(), 1);

    window->btnChangeBackupTiming_Click();
    QVDBackupTimingInputWindowController* timing = window->backupTimingInputScreen();
    ASSERT_NE(timing, nullptr);
    timing->setSlot(0, 21, 30);
    prompts.answerNext(true);
    timing->btnComplete_Click();
    EXPECT_EQ(window->backupTimingInputScreen(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lblBackupTiming->text(), QStringLiteral("毎日 21時30分"));

    window->lnkAddFolder_LinkClicked();
    QVDFromFolderInputWindowController* source = window->fromFolderInputScreen();
    ASSERT_NE(source, nullptr);
    picker.answerNext(QString::fromStdString(added));
    source->btnSelectFolder_Click();
    prompts.answerNext(true);
    source->btnNext_Click();
    EXPECT_EQ(window->fromFolderInputScreen(), nullptr);
    ASSERT_EQ(window->execLinks().size(), 2u);
    renderShot(window->window(), "QVDBackupSettingsWindow-two");

    window->picNoticeSettings_Click();
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(window->getParentClose());
    EXPECT_EQ(window->getOpenFormId(), 17);
    auto other = openSettings();
    other->picOtherSettings_Click();
    EXPECT_EQ(other->getOpenFormId(), 22);
}

}  // namespace
}  // namespace tenmori::test
