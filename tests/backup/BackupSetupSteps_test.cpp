// The three steps of the backup setup: the destination's name, the source
// folder, the schedule, and the first-run chain through all three.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSysInfo>
#include <QTest>
#include <atomic>
#include <vector>

#include "backup/BackupSettingsFixture.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "common/RenderShot.h"
#include "core/BackupFolderData.h"
#include "fakeservice/FakeService.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

using Timing = QVDBackupTimingInputWindowController;

// Adds the waits and a fixed clock that the setup tests share. Tests of the first run call
// startUnconfigured() before they make a step; the others start from settings that already hold a
// destination, so the same steps act as a later change and close after their own part.
class BackupSetupStepsTest : public BackupSettingsFixture {
protected:
    // Waits until the destination step's workers are done.
    static bool idle(const QVDToFolderInputWindowController& step) {
        // A timeout comes back as false and fails nothing here, so callers put the result in an
        // assertion. 30000 is the limit for the service's answers behind the step.
        return spinUntil([&] { return !step.isBusy(); }, 30000);
    }

    // The first run's destination step shown, named 業務PC and gone on with
    // 次へ: whether its source step came.
    static bool nameTheDestination(QVDToFolderInputWindowController& first) {
        // The name is typed after the wait because the step fills the field with its own proposal
        // while it loads; a name set earlier could be overwritten. The settings must be
        // unconfigured: in a later change Next closes the step and no source step comes.
        first.showSelf();
        if (!idle(first)) return false;
        first.txtFolderName->setText(QStringLiteral("業務PC"));
        first.btnNext_Click();
        // Next returns before the service has answered, so the source step is waited for.
        // fromFolderInputScreen() is null until then.
        return spinUntil([&] { return first.fromFolderInputScreen() != nullptr; }, 30000);
    }

    // The count of the stand-in's answers for the backup area's default folder.
    static size_t destinationRequests() { return requestsMatching("/service/qvd/defaultfolder").size(); }

    // The time that the tests expect to find stored: 7 and 42 as the first slot's hour and minute,
    // and 20240115074205 as a source folder's add date. The clock stands before the scope that
    // refers to it, so it is built first and destroyed last.
    RecordingClock clock{QDateTime(QDate(2024, 1, 15), QTime(7, 42, 5))};
    ScopedClock clockScope{clock};
};

// A time is stored as hour * 100 + minute, so 08:15 is 815 and midnight is 0. An unused slot is
// 9999, which sorts behind every real time; the slots in use therefore come first.
TEST_F(BackupSetupStepsTest, TimesAreCheckedInOrderAndStoredAscending) {
    struct Case {
        const char* name;
        std::array<Timing::SlotText, 3> texts;
        // 0 accepts the slots. 1026 means that no slot is whole, 1028 that a half-filled slot
        // stands beside a whole one, 1025 that two slots hold the same time.
        int code;
        std::array<int, 3> times;
    };
    const QString unset = QStringLiteral("--");
    // Two digits, as the combo boxes show them: at(5) is "05" and at(0) is "00".
    auto at = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // In "sorted", 23:00, 08:15 and 12:00 give 2300, 815 and 1200, returned as 815, 1200, 2300. An
    // hour alone gets 1026 and not 1028, because no whole slot stands beside it. Empty texts count
    // as unset just as "--" does.
    const Case cases[] = {
        {"only slot 2", {{{unset, unset}, {at(10), at(30)}, {unset, unset}}}, 0, {1030, 9999, 9999}},
        {"sorted", {{{at(23), at(0)}, {at(8), at(15)}, {at(12), at(0)}}}, 0, {815, 1200, 2300}},
        {"midnight first", {{{at(0), at(0)}, {unset, unset}, {at(0), at(1)}}}, 0, {0, 1, 9999}},
        {"an hour alone is no time", {{{at(9), unset}, {unset, unset}, {unset, unset}}}, 1026, {}},
        {"nothing", {{{unset, unset}, {unset, unset}, {QString(), QString()}}}, 1026, {}},
        {"half a slot beside a whole one", {{{at(9), at(0)}, {at(10), unset}, {unset, unset}}}, 1028, {}},
        {"a minute alone", {{{at(9), at(0)}, {unset, unset}, {unset, at(5)}}}, 1028, {}},
        {"the same time twice", {{{at(9), at(0)}, {unset, unset}, {at(9), at(0)}}}, 1025, {}},
    };
    for (const Case& c : cases) {
        std::array<int, 3> times{};
        EXPECT_EQ(Timing::sortedTimes(c.texts, &times), c.code) << c.name;
        // A refusal's times are not compared: the empty lists in those cases are placeholders, not
        // a promise about what the array holds.
        if (c.code == 0) {
            EXPECT_EQ(times, c.times) << c.name;
        }
    }
}

TEST_F(BackupSetupStepsTest, ALaterScheduleChangeKeepsTheSwitchAndTheWeekdays) {
    // Each value differs from what a first run would store, so a step that reset the switch, the
    // weekdays or the times would show. 99 marks an unused slot, in the hour as in the minute.
    backupSettings->setAutoBackupFlg(false);
    backupSettings->setBackupTimingFlg('2');
    backupSettings->setBackupTimingWeekWednesday(true);
    backupSettings->setBackupTimingHour(1, 6);
    backupSettings->setBackupTimingMin(1, 5);
    backupSettings->setBackupTimingHour(2, 99);
    backupSettings->setBackupTimingHour(3, 99);
    // Saved to have a stored state to compare with: after the question is declined, the saved hour
    // must still be 6.
    ASSERT_EQ(backupSettings->save(), 0);
    auto step = make<Timing>();
    step->showSelf();
    EXPECT_TRUE(step->rdoBackupTimingFlgWeek->isChecked());
    // The boxes count from Monday at 0, so 2 is Wednesday and 4 is Friday. The time boxes count
    // from 0 too, while the settings count slots from 1: cmbBackupTimingMin[1] belongs to slot 2.
    EXPECT_TRUE(step->chkBackupTimingWeek[2]->isChecked());
    EXPECT_EQ(step->cmbBackupTimingHour[0]->currentText(), QStringLiteral("06"));
    EXPECT_EQ(step->cmbBackupTimingMin[1]->currentText(), QStringLiteral("--"));

    // Weekly without a weekday cannot be completed.
    step->chkBackupTimingWeek[2]->setChecked(false);
    EXPECT_FALSE(step->btnComplete->isEnabled());
    step->chkBackupTimingWeek[4]->setChecked(true);
    EXPECT_TRUE(step->btnComplete->isEnabled());
    // Daily keeps the weekdays as checked.
    step->rdoBackupTimingFlgDay_CheckedChanged();
    // Entered in descending order on purpose: 23:00 in the first slot and 08:15 in the second must
    // be stored as 08:15 in slot 1 and 23:00 in slot 2.
    step->setSlot(0, 23, 0);
    step->setSlot(1, 8, 15);
    renderShot(step->window(), "QVDBackupTimingInputWindow");

    // The question declined: the step stays open with its input, and nothing reaches the stored
    // settings. The same click with a yes then completes.
    prompts.answerNext(false);
    step->btnComplete_Click();
    EXPECT_FALSE(step->isClosed());
    EXPECT_EQ(savedSettings()->getBackupTimingHour(1), 6);

    prompts.answerNext(true);
    step->btnComplete_Click();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("MWPCB020")));
    ASSERT_TRUE(step->isClosed());
    EXPECT_TRUE(step->getParentClose());
    // A later change ends with form 1, a first run with 19.
    EXPECT_EQ(step->getOpenFormId(), 1);
    const auto saved = savedSettings();
    EXPECT_EQ(saved->getBackupTimingFlg(), '1');
    EXPECT_FALSE(saved->getAutoBackupFlg());
    // The weekdays are stored as the boxes stood although the schedule is daily, so switching back
    // to weekly finds them again. Friday was checked and Wednesday unchecked above.
    EXPECT_TRUE(saved->getBackupTimingWeekFriday());
    EXPECT_FALSE(saved->getBackupTimingWeekWednesday());
    EXPECT_EQ(saved->getBackupTimingHour(1), 8);
    EXPECT_EQ(saved->getBackupTimingMin(1), 15);
    EXPECT_EQ(saved->getBackupTimingHour(2), 23);
    EXPECT_EQ(saved->getBackupTimingHour(3), 99);
    EXPECT_EQ(saved->getBackupTimingMin(3), 99);
}

// The upload is held in the service so that the backup is certainly still running when the
// schedule is completed.
TEST_F(BackupSetupStepsTest, TheScheduleIsRefusedWhileABackupRuns) {
    const std::string source = addSourceFolder("timing-running");
    writeBackupTree(source, {{"/a.txt", "a"}});
    // Atomic because the service waits on it while the test's thread sets it. The fault keeps its
    // address, so it has to outlive the held uploads; hence the wait for the runs at the end.
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault(kBackupUploadPath, 1000, hold);
    HistoryData* entry = startThroughRegistry(source);
    // Ties the configured folder to the running entry through the entry's id, so that the settings
    // and the registry speak of the same backup.
    backupSettings->getBackupFolderData(0)->setClientAutobackupId(entry->getClientAutobackupId());
    auto step = make<Timing>();
    step->showSelf();
    step->btnComplete_Click();
    // The refusal is the one prompt: the question that normally precedes storing is not asked.
    EXPECT_EQ(prompts.codes(), std::vector<int>{1011});
    EXPECT_FALSE(step->isClosed());
    // Released before the wait for the runs, which could not end while their uploads are held.
    release = true;
    svc().clearFaults();
    EXPECT_TRUE(runsEnded());
}

TEST_F(BackupSetupStepsTest, DestinationNamesAreCheckedBeforeTheServiceIsAsked) {
    struct Case {
        QString name;
        int code;
    };
    // The length limit is 255: one more character gives 1014. A leading dot gives 1013, but the
    // name is judged untrimmed, so "  .leading space" starts with a space and passes. A slash or a
    // question mark gives 1012.
    const Case cases[] = {
        {QString(255, QLatin1Char('a')), 0},     {QString(256, QLatin1Char('a')), 1014},
        {QStringLiteral(".hidden"), 1013},       {QStringLiteral("  .leading space"), 0},
        {QStringLiteral("a/b"), 1012},           {QStringLiteral("what?"), 1012},
        {QStringLiteral("業務バックアップ"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVDToFolderInputWindowController::checkFolderName(c.name), c.code) << c.name.toStdString();

    auto step = make<QVDToFolderInputWindowController>();
    step->showSelf();
    ASSERT_TRUE(idle(*step));
    // The current destination's name is proposed.
    EXPECT_EQ(step->txtFolderName->text(), QStringLiteral("バックアップ先"));
    EXPECT_FALSE(step->btnSkip->isVisible());
    step->txtFolderName->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(step->btnNext->isEnabled());
    // Counted after the step has loaded, so that the requests of loading do not blur the
    // comparison at the end.
    const size_t before = destinationRequests();
    // The handler is called directly, past the disabled button. It has to stop by itself on a
    // blank name, without a prompt: the single 1014 below comes from the second, overlong name.
    step->btnNext_Click();
    step->txtFolderName->setText(QString(256, QLatin1Char('x')));
    step->btnNext_Click();
    EXPECT_EQ(prompts.codes(), std::vector<int>{1014});
    EXPECT_EQ(destinationRequests(), before);
}

TEST_F(BackupSetupStepsTest, ALaterDestinationChangeStoresTheNewFolder) {
    auto step = make<QVDToFolderInputWindowController>();
    step->showSelf();
    ASSERT_TRUE(idle(*step));
    step->txtFolderName->setText(QStringLiteral("新しいバックアップ先"));
    step->btnNext_Click();
    // The folder is made by the service while Next has already returned; the step closes once the
    // answer is in.
    ASSERT_TRUE(spinUntil([&] { return step->isClosed(); }, 30000));
    EXPECT_EQ(step->getOpenFormId(), 1);
    // Made by the service in its backup area.
    const std::string created = svc().withState([](fake::ServiceState& s) {
        for (const fake::StorageNode* node : s.descendants("")) {
            if (node->name == "新しいバックアップ先") return node->id;
        }
        return std::string();
    });
    // Checked first, since an empty id here would equal an empty stored destination and let the
    // comparison pass.
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(savedSettings()->getToFolderId(), created);
    EXPECT_TRUE(prompts.codes().empty());
}

// While the destination Next asked for waits for the service's answer,
// the name and スキップ wait with Next: a skip then would store no
// destination while the folder may be made, a name typed would not be
// stored. A refusal gives them back, the name as it was, the keyboard in it.
TEST_F(BackupSetupStepsTest, TheNameAndSkipWaitForNextsAnswer) {
    // Both modes in turn, as they differ in スキップ: it is shown on the first run and hidden in a
    // later change, yet its enabled state must follow Next in both.
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun ? "the first run" : "a later change");
        if (firstRun) startUnconfigured();
        auto step = make<QVDToFolderInputWindowController>();
        step->showSelf();
        ASSERT_TRUE(idle(*step));
        EXPECT_EQ(step->btnSkip->isVisible(), firstRun);
        QVDWindow* window = step->window();
        // Without an active window QApplication::focusWidget() is null, so the focus check at the
        // end depends on this wait.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        step->txtFolderName->setFocus();
        step->txtFolderName->setText(QStringLiteral("業務PC"));
        std::atomic<bool> release{false};
        fake::Fault refused;
        refused.status = 409;
        refused.errorCode = 31;
        // The refusal is held back until released, which leaves the time to look at the controls
        // while the request is under way.
        refused.holdUntil = &release;
        svc().injectFault("/service/qvd/defaultfolder", 1, refused);
        const size_t asked = destinationRequests();
        QTest::mouseClick(step->btnNext, Qt::LeftButton);
        // The request has arrived and its answer is held, so the checks below see the waiting
        // state and not the moment before or after it.
        ASSERT_TRUE(spinUntil([&] { return destinationRequests() > asked; }, 10000));
        EXPECT_FALSE(step->btnNext->isEnabled());
        EXPECT_FALSE(step->btnSkip->isEnabled());
        EXPECT_FALSE(step->txtFolderName->isEnabled());
        release = true;
        ASSERT_TRUE(idle(*step));
        // The service's 409 with code 31 is shown as 1005, and the step stays open for another
        // try.
        EXPECT_EQ(prompts.codes(), std::vector<int>{1005});
        EXPECT_FALSE(step->isClosed());
        EXPECT_TRUE(step->btnNext->isEnabled());
        EXPECT_TRUE(step->btnSkip->isEnabled());
        EXPECT_TRUE(step->txtFolderName->isEnabled());
        EXPECT_EQ(step->txtFolderName->text(), QStringLiteral("業務PC"));
        // Qt takes the keyboard away from a field that is disabled, so enabling it again is not
        // enough: the step has to set the focus back.
        EXPECT_EQ(QApplication::focusWidget(), step->txtFolderName);
        // The next round counts on an answering service and compares the full list of prompts, so
        // both are reset.
        svc().clearFaults();
        prompts.clear();
        step->closeSelf();
    }
}

TEST_F(BackupSetupStepsTest, AGoneDestinationProposesTheComputersName) {
    // Changed in the shared settings without a save, which is enough for the step to look for the
    // missing folder. It tells the user with 1106 and stays usable.
    backupSettings->setToFolderId("no-such-folder");
    auto step = make<QVDToFolderInputWindowController>();
    step->showSelf();
    ASSERT_TRUE(idle(*step));
    EXPECT_EQ(prompts.codes(), std::vector<int>{1106});
    EXPECT_EQ(step->txtFolderName->text(), QSysInfo::machineHostName());
    EXPECT_FALSE(step->isClosed());
}

TEST_F(BackupSetupStepsTest, APlanUserWithoutTheSecurityAreaEndsTheFirstLogin) {
    startUnconfigured();
    login_.setPlan('2');
    // The account's missing access is what ends the login here: the walk through all three steps
    // below uses the same plan and goes on.
    svc().withState([&](fake::ServiceState& s) { s.findAccount(accountId_)->securityFolderAccess = '0'; });
    auto step = make<QVDToFolderInputWindowController>();
    step->showSelf();
    ASSERT_TRUE(idle(*step));
    step->txtFolderName->setText(QStringLiteral("業務PC"));
    const size_t before = destinationRequests();
    step->btnNext_Click();
    ASSERT_TRUE(spinUntil([&] { return step->isClosed(); }, 30000));
    EXPECT_EQ(prompts.codes(), std::vector<int>{1135});
    EXPECT_TRUE(step->getParentClose());
    EXPECT_EQ(step->getOpenFormId(), 5);
    // The access is checked before the folder is asked for, so a refused user leaves no new folder
    // behind.
    EXPECT_EQ(destinationRequests(), before);
    // Waited for on its own, as the session need not be gone yet at the moment the step closes.
    EXPECT_TRUE(spinUntil([&] { return login_.getSessionId() == nullptr; }));
    EXPECT_FALSE(savedSettings()->isInitialized());
}

TEST_F(BackupSetupStepsTest, SkipStoresADailyScheduleAtTheCurrentMinuteWithoutBackups) {
    startUnconfigured();
    auto step = make<QVDToFolderInputWindowController>();
    step->showSelf();
    ASSERT_TRUE(idle(*step));
    EXPECT_TRUE(step->btnSkip->isVisible());
    EXPECT_EQ(step->txtFolderName->text(), QSysInfo::machineHostName());
    renderShot(step->window(), "QVDToFolderInputWindow");
    // Nothing is asked and no service answer is awaited, so the step is closed as soon as the
    // handler returns.
    step->btnSkip_Click();
    ASSERT_TRUE(step->isClosed());
    EXPECT_FALSE(step->getParentClose());
    EXPECT_EQ(step->getOpenFormId(), 19);
    const auto saved = savedSettings();
    // A skip counts as a finished setup. The stored daily schedule stands for that, while the
    // switch is off and both the destination and the source folders are empty.
    EXPECT_TRUE(saved->isInitialized());
    EXPECT_EQ(saved->getBackupTimingFlg(), '1');
    EXPECT_FALSE(saved->getAutoBackupFlg());
    EXPECT_EQ(saved->getToFolderId(), "");
    EXPECT_EQ(saved->getBackupFolderDataCount(), 0);
    // The fixture's clock stands at 07:42:05; the seconds are dropped.
    EXPECT_EQ(saved->getBackupTimingHour(1), 7);
    EXPECT_EQ(saved->getBackupTimingMin(1), 42);
    for (int slot = 2; slot <= 3; ++slot) {
        EXPECT_EQ(saved->getBackupTimingHour(slot), 99);
        EXPECT_EQ(saved->getBackupTimingMin(slot), 99);
    }
}

// Each case picks one folder in a new step. A refusal shows its code and leaves the path empty and
// Next disabled; a question lets the answer decide; the rest are accepted silently.
TEST_F(BackupSetupStepsTest, SourceFoldersAreRefusedAskedOrAccepted) {
    const std::string configured = addSourceFolder("configured-source");
    const std::string inside = configured + "/inner";
    std::filesystem::create_directories(inside);
    const std::string fresh = localFolder("fresh-source");
    const std::string hidden = localFolder(".hidden-source");
    struct Case {
        const char* name;
        bool initialized;
        std::string path;
        std::optional<bool> answer;  // the question's answer, when one is asked
        int code;                    // the refusal shown (0: none)
        bool accepted;
    };
    // The same inner folder is refused with 1017 in a later change but accepted on the first run,
    // and a configured folder picked again gets its own code, 1018. /usr/share appears twice to
    // follow both answers to the question.
    const Case cases[] = {
        {"a system folder", true, "/etc/ssl", std::nullopt, 1015, false},
        {"a hidden name", true, hidden, std::nullopt, 1058, false},
        {"programs, yes", true, "/usr/share", true, 0, true},
        {"programs, no", true, "/usr/share", false, 0, false},
        {"others' home", true, "/home", true, 0, true},
        {"already configured", true, configured, std::nullopt, 1018, false},
        {"inside a configured one", true, inside, std::nullopt, 1017, false},
        {"inside one on the first run", false, inside, std::nullopt, 0, true},
        {"a fresh folder", true, fresh, std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        // The schedule flag decides whether the step takes itself for a first run: '0' is not set
        // up yet. It is set before the step is made.
        backupSettings->setBackupTimingFlg(c.initialized ? '1' : '0');
        prompts.clear();
        auto step = make<QVDFromFolderInputWindowController>();
        step->showSelf();
        // Queued before the click, because the question comes up while the handler is still
        // running.
        if (c.answer) prompts.answerNext(*c.answer);
        picker.answerNext(QString::fromStdString(c.path));
        step->btnSelectFolder_Click();
        EXPECT_EQ(step->lblFromFolder->text().isEmpty(), !c.accepted) << c.name;
        EXPECT_EQ(step->btnNext->isEnabled(), c.accepted) << c.name;
        if (c.code != 0) {
            EXPECT_EQ(prompts.codes(), std::vector<int>{c.code}) << c.name;
        } else {
            // Accepted silently means no prompt at all; a question counts as exactly one,
            // whichever way it is answered.
            EXPECT_EQ(prompts.count(), c.answer ? 1 : 0) << c.name;
        }
        step->closeSelf();
    }
}

TEST_F(BackupSetupStepsTest, ALaterSourceIsAddedAfterTheQuestion) {
    const std::string fresh = localFolder("later-source");
    auto step = make<QVDFromFolderInputWindowController>();
    step->showSelf();
    // The sentence about the 管理者フォルダ is missing in this later change; the first-run test with plan
    // '2' expects it at the start of the text.
    EXPECT_FALSE(step->lblComment->text().contains(QStringLiteral("管理者フォルダ")));
    picker.answerNext(QString::fromStdString(fresh));
    step->btnSelectFolder_Click();
    // Declining leaves the chosen folder in the step, so the second Next needs no new pick.
    prompts.answerNext(false);
    step->btnNext_Click();
    EXPECT_FALSE(step->isClosed());
    EXPECT_EQ(savedSettings()->getBackupFolderDataCount(), 0);
    prompts.answerNext(true);
    step->btnNext_Click();
    ASSERT_TRUE(step->isClosed());
    EXPECT_EQ(step->getOpenFormId(), 1);
    const auto saved = savedSettings();
    ASSERT_EQ(saved->getBackupFolderDataCount(), 1);
    EXPECT_EQ(std::string(saved->getBackupFolderData(0)->getFolderPath()), fresh);
    // The fixture's clock as year, month, day, hour, minute and second: 2024-01-15 07:42:05.
    EXPECT_EQ(std::string(saved->getBackupFolderData(0)->getAddDate()), "20240115074205");
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("MWPCB017")));
}

TEST_F(BackupSetupStepsTest, TheFirstRunWalksThreeStepsAndWritesNothingBeforeTheLast) {
    startUnconfigured();
    login_.setPlan('2');
    const std::string source = localFolder("first-run-source");
    auto first = make<QVDToFolderInputWindowController>();
    ASSERT_TRUE(nameTheDestination(*first));
    // The destination step is hidden, not closed: it holds the source step, which in turn holds
    // the schedule step, and the end result travels back through them.
    EXPECT_FALSE(first->isVisible());
    // The folder already exists in the service at this point, while its id stays in the step until
    // the schedule is completed.
    EXPECT_FALSE(first->toFolderId().empty());
    QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
    EXPECT_TRUE(second->lblComment->text().startsWith(QStringLiteral("バックアップするフォルダに「管理者フォルダ」")));
    picker.answerNext(QString::fromStdString(source));
    second->btnSelectFolder_Click();
    renderShot(second->window(), "QVDFromFolderInputWindow");

    // Back and forward again: the chosen folder stays, nothing is stored.
    second->btnNext_Click();
    QVDBackupTimingInputWindowController* third = second->backupTimingInputScreen();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->cmbBackupTimingHour[0]->currentText(), QStringLiteral("07"));
    EXPECT_EQ(third->cmbBackupTimingMin[0]->currentText(), QStringLiteral("42"));
    // Going back drops the schedule step, so the old pointer must not be used again; it is fetched
    // anew after the next 次へ.
    third->btnBack_Click();
    EXPECT_EQ(second->backupTimingInputScreen(), nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(savedSettings()->isInitialized());
    second->btnNext_Click();
    third = second->backupTimingInputScreen();
    ASSERT_NE(third, nullptr);
    prompts.answerNext(true);
    third->btnComplete_Click();

    // Each step closes with 19 up to the application.
    EXPECT_TRUE(first->isClosed());
    EXPECT_TRUE(first->getParentClose());
    EXPECT_EQ(first->getOpenFormId(), 19);
    const auto saved = savedSettings();
    EXPECT_TRUE(saved->isInitialized());
    // Completing all three steps turns automatic backup on, whereas a skip leaves it off.
    EXPECT_TRUE(saved->getAutoBackupFlg());
    EXPECT_EQ(saved->getToFolderId(), first->toFolderId());
    ASSERT_EQ(saved->getBackupFolderDataCount(), 1);
    EXPECT_EQ(std::string(saved->getBackupFolderData(0)->getFolderPath()), source);
    EXPECT_EQ(saved->getBackupTimingHour(1), 7);
    EXPECT_EQ(saved->getBackupTimingMin(1), 42);
    EXPECT_EQ(saved->getBackupTimingHour(2), 99);
    ActiveTime stored(accountId_.c_str());
    EXPECT_EQ(stored.load(), 0);
}

// Back from the source step to the destination, and Next with another name:
// the source step shows the folder chosen before and goes on with it; the
// setup keeps the destination of the last Next.
TEST_F(BackupSetupStepsTest, BackToTheDestinationKeepsTheChosenSource) {
    startUnconfigured();
    const std::string source = localFolder("kept-source");
    auto first = make<QVDToFolderInputWindowController>();
    ASSERT_TRUE(nameTheDestination(*first));
    picker.answerNext(QString::fromStdString(source));
    // Fetched through the first step each time, because 戻る on the next line drops the source step
    // and a kept pointer would be stale.
    first->fromFolderInputScreen()->btnSelectFolder_Click();
    first->fromFolderInputScreen()->btnBack_Click();
    EXPECT_EQ(first->fromFolderInputScreen(), nullptr);
    EXPECT_TRUE(first->isVisible());

    first->txtFolderName->setText(QStringLiteral("別のPC"));
    first->btnNext_Click();
    ASSERT_TRUE(spinUntil([&] { return first->fromFolderInputScreen() != nullptr; }, 30000));
    QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
    EXPECT_EQ(second->lblFromFolder->text(), QString::fromStdString(source));
    EXPECT_TRUE(second->btnNext->isEnabled());
    renderShot(second->window(), "QVDFromFolderInputWindow-back");
    // A fatal assertion inside the helper would leave the helper alone; the macro makes this test
    // stop too.
    ASSERT_NO_FATAL_FAILURE(completeFromTheSource(second));
    ASSERT_TRUE(first->isClosed());
    const auto saved = savedSettings();
    // toFolderId() is read after the second Next, so it is the folder made for 別のPC and not the
    // first one.
    EXPECT_EQ(saved->getToFolderId(), first->toFolderId());
    ASSERT_EQ(saved->getBackupFolderDataCount(), 1);
    EXPECT_EQ(std::string(saved->getBackupFolderData(0)->getFolderPath()), source);
    // One prompt for the whole way: neither going back nor naming the destination again asks
    // anything.
    EXPECT_EQ(prompts.count(), 1);
}

// The keys of the first-run steps. The source step starts with the
// keyboard on its folder field, in the Tab order before フォルダ選択 (whose
// Space opens the picker; the folder chosen, the keyboard goes on to 次へ);
// where a folder was chosen it is selected there.
// Return in a time box of the schedule step completes the setting as the
// drawn default 設定完了 does; Escape steps back as 戻る does.
TEST_F(BackupSetupStepsTest, TheFirstRunStepsKeys) {
    startUnconfigured();
    const std::string source = localFolder("keys-source");
    auto first = make<QVDToFolderInputWindowController>();
    ASSERT_TRUE(nameTheDestination(*first));
    QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
    QVDWindow* window = second->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    // On the field, which shows it has the keyboard.
    ASSERT_EQ(QApplication::focusWidget(), second->lblFromFolder);
    // Taken with the keyboard on the field and compared after Tab has moved on. The text is the
    // same in both, so the difference is the drawn focus.
    const QImage focused = second->lblFromFolder->grab().toImage();
    QTest::keyClick(second->lblFromFolder, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second->btnSelectFolder);
    EXPECT_NE(second->lblFromFolder->grab().toImage(), focused);
    picker.answerNext(QString::fromStdString(source));
    QTest::keyClick(second->btnSelectFolder, Qt::Key_Space);
    EXPECT_EQ(second->lblFromFolder->text(), QString::fromStdString(source));
    EXPECT_EQ(QApplication::focusWidget(), second->btnNext);
    second->btnSelectFolder->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second->btnSelectFolder, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), second->lblFromFolder);

    // Left from フォルダ選択, and back from the schedule step with Escape.
    QTest::keyClick(second->lblFromFolder, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second->btnSelectFolder);
    second->btnNext_Click();
    QVDBackupTimingInputWindowController* third = second->backupTimingInputScreen();
    ASSERT_NE(third, nullptr);
    QTest::keyClick(third->cmbBackupTimingHour[0], Qt::Key_Escape);
    EXPECT_EQ(second->backupTimingInputScreen(), nullptr);
    ASSERT_TRUE(second->isVisible());
    // Shown again, the step starts on the field with the folder selected.
    EXPECT_EQ(window->focusWidget(), second->lblFromFolder);
    EXPECT_EQ(second->lblFromFolder->selectedText(), QString::fromStdString(source));

    second->btnNext_Click();
    third = second->backupTimingInputScreen();
    ASSERT_NE(third, nullptr);
    prompts.answerNext(true);
    QTest::keyClick(third->cmbBackupTimingMin[0], Qt::Key_Return);
    // Stops here when Return brought no question, since last() needs a prompt to return.
    ASSERT_GT(prompts.count(), 0);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("MWPCB020")));
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(first->getOpenFormId(), 19);
    EXPECT_TRUE(savedSettings()->isInitialized());
}

// The source folder chosen with フォルダ選択, clicked or pressed with Space:
// the keyboard goes on to 次へ, and Return goes on to the schedule step
// without opening the picker again. A picker left without a folder leaves
// the keyboard on フォルダ選択, where Return opens it again.
TEST_F(BackupSetupStepsTest, AChosenSourcePutsTheKeyboardOnNext) {
    struct Row {
        const char* name;
        bool click;
        bool choose;
    };
    // Click and Space must end alike after a choice; the cancelled picker is the contrast, where
    // the keyboard has to stay.
    const Row rows[] = {
        {"clicked, a folder chosen", true, true},
        {"Space, a folder chosen", false, true},
        {"clicked, the picker cancelled", true, false},
    };
    const std::string source = localFolder("keyboard-source");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts the first run afresh, so no folder or schedule of the row before is
        // carried over.
        startUnconfigured();
        auto first = make<QVDToFolderInputWindowController>();
        ASSERT_TRUE(nameTheDestination(*first));
        QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
        second->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(second->window(), 5000));
        // Without an answer the picker is cancelled.
        if (row.choose) picker.answerNext(QString::fromStdString(source));
        if (row.click) {
            QTest::mouseClick(second->btnSelectFolder, Qt::LeftButton);
        } else {
            second->btnSelectFolder->setFocus(Qt::TabFocusReason);
            QTest::keyClick(second->btnSelectFolder, Qt::Key_Space);
        }
        // Counted after the first pick, so that a second opening caused by Return shows as one
        // more.
        const int picks = picker.count();
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard, row.choose ? static_cast<QWidget*>(second->btnNext) : second->btnSelectFolder);
        // Were Return to open the picker, nothing would be chosen there.
        QTest::keyClick(keyboard, Qt::Key_Return);
        if (row.choose) {
            // Return pressed 次へ and did not reach フォルダ選択: the picker count stands still and the
            // schedule step is there.
            EXPECT_EQ(picker.count(), picks);
            EXPECT_NE(second->backupTimingInputScreen(), nullptr);
        } else {
            EXPECT_EQ(picker.count(), picks + 1);
            EXPECT_EQ(second->backupTimingInputScreen(), nullptr);
        }
        first->closeSelf();
    }
}

// Return on the source step goes on as its 次へ does, the default button
// as on the other steps, once a folder is chosen: from 次へ, where choosing
// the folder puts the keyboard, as from the folder's path (before, 次へ is
// disabled and Return does nothing); the keyboard still starts on the path.
// The schedule step draws the focus frame on the time box where the
// keyboard starts, as Tab would show it.
TEST_F(BackupSetupStepsTest, ReturnGoesOnFromTheSourceAndTheScheduleShowsWhereTheKeysGo) {
    startUnconfigured();
    const std::string source = localFolder("return-source");
    auto first = make<QVDToFolderInputWindowController>();
    ASSERT_TRUE(nameTheDestination(*first));
    QVDFromFolderInputWindowController* second = first->fromFolderInputScreen();
    second->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second->window(), 5000));
    ASSERT_EQ(QApplication::focusWidget(), second->lblFromFolder);
    EXPECT_TRUE(second->btnNext->isDefault());
    // No folder is chosen yet, so 次へ is disabled and the default button does not react, although
    // the key is sent to the field.
    QTest::keyClick(second->lblFromFolder, Qt::Key_Return);
    EXPECT_EQ(second->backupTimingInputScreen(), nullptr);
    picker.answerNext(QString::fromStdString(source));
    second->btnSelectFolder_Click();
    EXPECT_EQ(QApplication::focusWidget(), second->btnNext);
    // From the path as well.
    second->lblFromFolder->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(second->lblFromFolder, Qt::Key_Return);
    QVDBackupTimingInputWindowController* third = second->backupTimingInputScreen();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(second->isVisible());

    QWidget* timeBox = third->cmbBackupTimingHour[0];
    third->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(third->window(), 5000));
    ASSERT_EQ(QApplication::focusWidget(), timeBox);
    // Grabbed while the box has the keyboard. Moving the focus to the daily radio button changes
    // no time, so a differing second picture comes from the frame.
    const QImage framed = timeBox->grab().toImage();
    third->rdoBackupTimingFlgDay->setFocus(Qt::OtherFocusReason);
    // If the focus had not left the box, the comparison below would say nothing about the frame.
    ASSERT_FALSE(timeBox->hasFocus());
    EXPECT_NE(timeBox->grab().toImage(), framed);
    third->closeSelf();
}

}  // namespace
}  // namespace tenmori::test
