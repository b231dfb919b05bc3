// The exit command: its questions in their order, and what exit stops.
#include <gtest/gtest.h>
#include <QAction>

#include "ShellTestSupport.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// An application with a session, the browser open and everything under way:
// a backup run, every browser operation, a log export.
struct BusyClient {
    // Declared first and so destroyed last, after the test's own reference to the backup
    // management.
    ShellFixture fixture;
    std::shared_ptr<ScriptedBackupManagement> backups = std::make_shared<ScriptedBackupManagement>();
    // Points to the application the fixture holds; it is not owned here.
    TestDelegate* app = nullptr;

    explicit BusyClient(bool withBrowser) {
        // Set before start() so that the application is built with it. The lambda reads the member
        // through `this` at the time of the call, so a BusyClient must not be copied or moved.
        fixture.services.backupManagementFactory = [this] { return backups; };
        app = &fixture.start();
        fixture.logIn();
        // The session's records have to exist before a run can be entered in its history list
        // below.
        EXPECT_EQ(app->makeSessionRecords(), 0);
        HistoryData run;
        run.setClientAutobackupId("B1");
        EXPECT_EQ(app->session()->backupHistoryList()->addHistoryData(&run, '1'), 0);
        // The same id as in the history entry, so that list and backup management speak of one
        // run.
        backups->modes["B1"] = '1';
        if (withBrowser) {
            app->openForm(kFormFolderList);
            // The browser exists only after openForm, so its operations can be marked busy only in
            // this branch.
            for (const char* name : {"restoring", "deleting", "downloading", "uploading", "copying", "moving"}) {
                fixture.browser()->busy[name] = true;
            }
        }
        // Only the flag is set; no export really runs, so nothing has to be waited for.
        app->outputFileWorker()->isBusy = true;
    }
};

// Each question answered: its code, its text and the kind of box.
std::vector<std::pair<QString, PromptKind>> askedQuestions(const RecordingPrompter& prompter) {
    std::vector<std::pair<QString, PromptKind>> asked;
    for (const RecordedPrompt& prompt : prompter.prompts()) asked.emplace_back(prompt.text, prompt.kind);
    return asked;
}

// Builds the same pair as askedQuestions from a message code, so expected and recorded questions
// can be compared directly.
std::pair<QString, PromptKind> question(int code, PromptKind kind) {
    return {QString::fromUtf8(getErrorMessage(code)), kind};
}

TEST(Exit, QuestionsComeInTheirOrderAndTheFirstNoKeepsTheClientRunning) {
    const std::vector<std::pair<QString, PromptKind>> order = {
        question(kAskExitDuringBackup, PromptKind::WarningConfirm),
        question(kAskExitDuringRestore, PromptKind::WarningConfirm),
        question(kAskExitDuringDelete, PromptKind::WarningConfirm),
        question(kAskExitDuringDownload, PromptKind::WarningConfirm),
        question(kAskExitDuringUpload, PromptKind::WarningConfirm),
        question(kAskExitDuringCopy, PromptKind::WarningConfirm),
        question(kAskExitDuringMove, PromptKind::WarningConfirm),
        question(kAskExitDuringFileOutput, PromptKind::WarningConfirm),
    };
    // "いいえ" to question n (none: every answer "はい").
    for (size_t no = 0; no <= order.size(); ++no) {
        SCOPED_TRACE(no);
        // A new client for each round, because an exit that went through and leftover answers
        // would spoil the next one.
        BusyClient client(true);
        // For no = 2 this queues two "はい" and then one "いいえ", so three questions appear. For no =
        // 8 all eight are answered "はい" and the ninth answer is not needed.
        for (size_t i = 0; i < no; ++i) client.fixture.prompter.answerNext(true);
        client.fixture.prompter.answerNext(no == order.size());
        client.app->menuItem(MenuCommand::Exit)->trigger();
        // The refused question is itself asked, hence no + 1: 3 for no = 2. The last round is held
        // at 8, as there is no ninth question.
        const size_t asked = std::min(no + 1, order.size());
        const std::vector<std::pair<QString, PromptKind>> expected(order.begin(), order.begin() + asked);
        EXPECT_EQ(askedQuestions(client.fixture.prompter), expected);
        const bool ended = no == order.size();
        EXPECT_EQ(client.app->hasTerminated(), ended);
        const std::vector<int> terminations = ended ? std::vector<int>{0} : std::vector<int>{};
        EXPECT_EQ(client.fixture.terminations, terminations);
        // A refused exit must leave the browser untouched; its timer is stopped only when the
        // client really ends.
        const std::vector<std::string> calls =
            ended ? std::vector<std::string>{"stopTimer"} : std::vector<std::string>{};
        EXPECT_EQ(client.fixture.browser()->calls, calls);
    }
}

// The backup run "B1" is under way in both cases, yet without the browser it brings no question.
TEST(Exit, WithoutTheBrowserOnlyTheLogExportIsAskedAbout) {
    struct Case {
        bool exporting;
        std::vector<std::pair<QString, PromptKind>> asked;
    };
    const Case cases[] = {
        {false, {}},
        {true, {question(kAskExitDuringFileOutput, PromptKind::WarningConfirm)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exporting);
        BusyClient client(false);
        // Overrides the busy flag set by BusyClient, so that one case has nothing to ask about.
        client.app->outputFileWorker()->isBusy = c.exporting;
        client.fixture.prompter.setDefaultAnswer(true);
        client.app->tsmExit_Click();
        EXPECT_EQ(askedQuestions(client.fixture.prompter), c.asked);
        EXPECT_TRUE(client.app->hasTerminated());
    }
}

TEST(Exit, StopsTimersCancelsWorkersAndLetsTheRunRegistriesGo) {
    RecordingClock clock;
    // Installed before the client is made and removed after it is gone, so the session timers
    // started below run on the test clock.
    ScopedClock installed(clock);
    BusyClient client(true);
    QVDAppDelegate& app = *client.app;
    client.fixture.tray->available = false;
    for (SessionTimer timer :
         {SessionTimer::Notice, SessionTimer::SyncFolderNotice, SessionTimer::Backup, SessionTimer::ForceLogout}) {
        app.startSessionTimer(timer, 1000);
        // Proves that each timer ran before the exit; otherwise finding none afterwards would say
        // nothing.
        ASSERT_TRUE(app.sessionTimer(timer)->isActive());
    }
    app.noticeWorker()->isBusy = true;
    app.updateWorker()->isBusy = true;
    app.syncFolderNoticeWorker()->isBusy = true;
    // Changes the icon first, so that finding "app" at the end shows it was put back.
    app.dispTransmittingIcon();
    // A weak pointer watches the registry without keeping it alive. The test's own reference is
    // dropped next, so expired() then tells whether the application let go of its one.
    std::weak_ptr<QVDBackupManagement> registry = app.session()->sharedBackupManagement();
    client.backups.reset();

    app.exitApplication();
    for (SessionTimer timer :
         {SessionTimer::Notice, SessionTimer::SyncFolderNotice, SessionTimer::Backup, SessionTimer::ForceLogout}) {
        EXPECT_EQ(app.sessionTimer(timer), nullptr);
    }
    EXPECT_TRUE(app.noticeWorker()->cancellationPending.load());
    EXPECT_TRUE(app.updateWorker()->cancellationPending.load());
    // This worker was busy like the other two, but exit does not ask it to cancel.
    EXPECT_FALSE(app.syncFolderNoticeWorker()->cancellationPending.load());
    EXPECT_EQ(client.fixture.browser()->calls, std::vector<std::string>{"stopTimer"});
    EXPECT_EQ(app.session()->backupManagement(), nullptr);
    EXPECT_EQ(app.session()->restoreManagement(), nullptr);
    EXPECT_TRUE(registry.expired());
    EXPECT_EQ(app.menuWindow()->image(), QStringLiteral("app"));
    EXPECT_EQ(client.fixture.terminations, std::vector<int>{0});
}

}  // namespace
