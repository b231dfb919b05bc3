// Start-up: the records, the menu or its window, the first window, the
// failures that end the client, a second start.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "ShellTestSupport.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/ClientMain.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

TEST(StartUp, WithoutTrayMakesTheRecordsShowsTheMenuWindowAndOpensTheLoginWindow) {
    ShellFixture fixture;
    // Starts at a value the test does not expect, so the 0 checked below must have come from
    // execute().
    int status = -1;
    QVDAppDelegate& app = fixture.start(&status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.hasTerminated());
    EXPECT_TRUE(fixture.terminations.empty());
    EXPECT_EQ(fixture.prompter.count(), 0);

    const ClientRecords& records = app.records();
    ASSERT_NE(records.loginData, nullptr);
    EXPECT_EQ(records.loginData->getSessionId(), nullptr);
    ASSERT_NE(records.loginSettings, nullptr);
    ASSERT_NE(records.connectSettings, nullptr);
    EXPECT_EQ(records.connectSettings->getAuthMode(), '2');
    ASSERT_NE(records.clientData, nullptr);
    EXPECT_STREQ(records.clientData->getClientVersion(), "4.0.3.0");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // QSize holds ints and the record unsigned values; the cast keeps the comparison between equal
    // types.
    EXPECT_EQ(records.clientData->getScreenWidth(), static_cast<uint32_t>(screen.width()));
    EXPECT_EQ(records.clientData->getScreenHeight(), static_cast<uint32_t>(screen.height()));
    ASSERT_NE(records.forceLogout, nullptr);
    EXPECT_FALSE(records.forceLogout->load());
    // All five folder records exist from the start with an empty id, not a null one, so code may
    // read the id before any folder is chosen.
    for (const auto& folder : {records.myfolderData, records.groupfolderData, records.syncfolderData,
                               records.autobackupfolderData, records.manualbackupfolderData}) {
        ASSERT_NE(folder, nullptr);
        EXPECT_STREQ(folder->getFileId(), "");
    }
    ASSERT_NE(records.autobackupfolderList, nullptr);
    ASSERT_NE(records.manualbackupfolderList, nullptr);
    EXPECT_EQ(app.session(), nullptr);

    // No tray here: the menu comes in a window of its own.
    EXPECT_FALSE(fixture.tray->iconShown);
    // An assertion that stops the test, because the lines below dereference the window.
    ASSERT_NE(app.menuWindow(), nullptr);
    EXPECT_TRUE(app.menuWindow()->isVisible());
    // In the top-right corner of the screen's available area, not in the
    // middle where the login window and the browser open.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares the frame, title bar and borders included, since it is the outer edge that has to
    // meet the corner of the available area.
    EXPECT_EQ(app.menuWindow()->frameGeometry().topRight(), area.topRight());
    EXPECT_EQ(app.menuWindow()->menuButton()->menu(), app.menu());
    EXPECT_EQ(app.menu()->actions().size(), 5);
    EXPECT_EQ(fixture.tray->applicationImage(), QStringLiteral("QVD"));

    // Nobody is logged in: the first menu command opened the login window,
    // without asking the service.
    EXPECT_EQ(fixture.check.calls.load(), 0);
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
    EXPECT_EQ(app.location(), QVDAppDelegate::centredOrigin(QGuiApplication::primaryScreen()));
    // Start-up made services.workingFolder the current directory. Passing the expected path
    // through QDir gives both sides the same form.
    EXPECT_EQ(QDir::currentPath(), QDir(QString::fromStdString(testRoot())).absolutePath());
}

TEST(StartUp, WithTrayShowsTheIconAndNoWindow) {
    ShellFixture fixture;
    // Has to be set before start(), where the choice between tray icon and menu window is made.
    fixture.tray->available = true;
    QVDAppDelegate& app = fixture.start();
    EXPECT_TRUE(fixture.tray->iconShown);
    EXPECT_EQ(fixture.tray->menu, app.menu());
    EXPECT_EQ(fixture.tray->iconImage(), QStringLiteral("app"));
    EXPECT_EQ(fixture.tray->toolTip, QStringLiteral("コルヴィ・てんもり  専用ツール"));
    EXPECT_FALSE(fixture.tray->picturesMissing);
    EXPECT_EQ(app.menuWindow(), nullptr);
}

TEST(StartUp, FirstWindowIsCentredFor680By420) {
    // Without a screen the size counts as 0 by 0, so the origin is half the window size, negated:
    // (0 - 680) / 2 = -340 and (0 - 420) / 2 = -210.
    EXPECT_EQ(QVDAppDelegate::centredOrigin(nullptr), QPointF(-340, -210));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize size = screen->geometry().size();
    // The halves are cut to whole numbers. A 1920 by 1080 screen gives (620, 330); a width of 1367
    // gives 343.5, which becomes 343.
    EXPECT_EQ(QVDAppDelegate::centredOrigin(screen),
              QPointF(static_cast<int>((size.width() - 680) * 0.5), static_cast<int>((size.height() - 420) * 0.5)));
}

// Bytes of a connection settings file: proxy mode, four empty texts, the
// connection mode.
std::string connectSettingsBytes(char authMode) {
    // The result is 18 bytes: one for the proxy mode, sixteen zero bytes for the four empty texts,
    // one for the connection mode. The counted forms of the constructor and append are needed
    // because a literal would end at its first zero byte.
    std::string bytes(1, '2');
    bytes.append(16, '\0');
    bytes.push_back(authMode);
    return bytes;
}

// One row of the failure table. A row either ends the client or, with runsOn set, reports its
// error and lets the start go on.
struct StartFailure {
    const char* name;
    // Sets the failure up; it lasts while the returned guard lives.
    std::function<std::shared_ptr<void>(ShellFixture&)> arrange;
    int shownCode;  // 0: the code the failing step gave, whatever it is
    bool runsOn;
};

TEST(StartUp, FailuresShowTheirCodeAndEndTheClientWithAFailureStatus) {
    const StartFailure cases[] = {
        {"log lock",
         [](ShellFixture& f) {
             // This failure lives in the fixture's own services, so there is nothing to undo and
             // the guard is empty.
             f.services.initLogMutex = [] { return kErrMutexInit; };
             return std::shared_ptr<void>();
         },
         kErrMutexInit, false},
        {"another copy runs",
         [](ShellFixture& f) {
             f.lock->heldElsewhere = true;
             return std::shared_ptr<void>();
         },
         kErrAlreadyRunning, false},
        {"data folder unusable",
         [](ShellFixture&) {
             // A file where the data folder has to be: no settings can be read.
             const std::string blocker = testRoot() + "/not-a-folder";
             writeWholeFile(blocker, "x");
             // The shared_ptr<void> still destroys the real ScopedEnv type, so the variable is put
             // back when the guard goes.
             return std::shared_ptr<void>(std::make_shared<ScopedEnv>("XDG_DATA_HOME", blocker.c_str()));
         },
         0, false},
        {"connection mode reset",
         [](ShellFixture&) {
             auto home = std::make_shared<TempDir>();
             const std::string folder = home->path() + "/OKT varn/KorviTenmoriZAR_Tool";
             QDir().mkpath(QString::fromStdString(folder));
             // A well-formed file with '9' as its connection mode. The start is expected to report
             // the reset and carry on with '2'.
             writeWholeFile(folder + "/QVDConnectSettings.dat", connectSettingsBytes('9'));
             auto env = std::make_shared<ScopedEnv>("XDG_DATA_HOME", home->path().c_str());
             // The pair keeps folder and variable together for as long as the guard lives. Its
             // second member is destroyed first, so the variable is restored before the folder is
             // removed.
             return std::shared_ptr<void>(
                 std::make_shared<std::pair<std::shared_ptr<TempDir>, std::shared_ptr<ScopedEnv>>>(home, env));
         },
         kErrConnectSettingsReset, true},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row keeps prompts and terminations from adding up. The guard is
        // declared after it and so is released before it.
        ShellFixture fixture;
        const std::shared_ptr<void> guard = c.arrange(fixture);
        int status = -1;
        QVDAppDelegate& app = fixture.start(&status);
        // Exactly one prompt: the failure is not reported again by a later step. A wrong count
        // ends the whole test, so the remaining rows are not run.
        ASSERT_EQ(fixture.prompter.count(), 1);
        EXPECT_EQ(fixture.prompter.last().kind, PromptKind::Error);
        if (c.shownCode != 0) {
            EXPECT_EQ(fixture.prompter.last().code, c.shownCode);
        } else {
            EXPECT_NE(fixture.prompter.last().code, 0);
        }
        if (c.runsOn) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(app.hasTerminated());
            EXPECT_NE(app.menuWindow(), nullptr);
            EXPECT_EQ(app.records().connectSettings->getAuthMode(), '2');
            EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
        } else {
            EXPECT_EQ(status, QVDAppDelegate::kStartFailedStatus);
            EXPECT_TRUE(app.hasTerminated());
            // The status reaches both ways out, the return value of execute() and a single
            // terminate call.
            EXPECT_EQ(fixture.terminations, std::vector<int>{QVDAppDelegate::kStartFailedStatus});
            // Nothing was left running: no menu, no window.
            EXPECT_EQ(app.menu(), nullptr);
            EXPECT_EQ(app.menuWindow(), nullptr);
            EXPECT_TRUE(fixture.openForms().empty());
        }
    }
}

TEST(StartUp, SecondCopyAsksTheRunningOneToShowItself) {
    ShellFixture fixture;
    fixture.lock->heldElsewhere = true;
    fixture.start();
    // The refused copy does two things: it sends one request to the running one and shows the
    // error to its own user.
    EXPECT_EQ(fixture.lock->showRequestsSent, 1);
    EXPECT_EQ(fixture.prompter.codes(), std::vector<int>{kErrAlreadyRunning});
    EXPECT_EQ(QString(getErrorMessage(kErrAlreadyRunning)), fixture.prompter.last().text);
}

TEST(StartUp, ShowRequestOfALaterStartBringsTheMenuWindowAndTheStateWindow) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    // Closes the login window that start() opened and hides the menu window, so that whatever is
    // seen afterwards comes from the request.
    app.closeLoginForm();
    app.menuWindow()->showMinimized();
    ASSERT_TRUE(fixture.openForms().empty());

    fixture.lock->receiveShowRequest();
    // The request runs a menu command, which may ask for the session, so pending checks are waited
    // for before looking.
    fixture.settle();
    EXPECT_FALSE(app.menuWindow()->isMinimized());
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
}

TEST(StartUp, RealLockRefusesASecondCopyAndTheFirstShowsItself) {
    // Declared first so that the folder outlives both fixtures, whose locks work in it.
    TempDir folder;
    ShellFixture first;
    first.services.instanceLock = std::make_shared<LocalInstanceLock>(QString::fromStdString(folder.path()));
    QVDAppDelegate& running = first.start();
    ASSERT_FALSE(running.hasTerminated());
    running.closeLoginForm();
    ASSERT_TRUE(first.openForms().empty());

    int status = -1;
    {
        // The inner block ends the second fixture first, so its scoped prompter and opener come
        // down in the reverse order of their installation.
        ShellFixture second;
        second.services.instanceLock = std::make_shared<LocalInstanceLock>(QString::fromStdString(folder.path()));
        second.start(&status);
        EXPECT_EQ(second.prompter.codes(), std::vector<int>{kErrAlreadyRunning});
    }
    EXPECT_EQ(status, QVDAppDelegate::kStartFailedStatus);
    // The running copy got the request over its socket and showed its window.
    EXPECT_TRUE(spinUntil([&] { return first.openForms() == std::vector<int>{kFormLogin}; }));
    first.settle();
    EXPECT_FALSE(running.hasTerminated());
}

TEST(StartUp, RunClientEndsWithTheFailureStatusWithoutEnteringTheEventLoop) {
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    // Forms, session check and terminate stay unset: the log lock fails before a window is opened
    // or a session asked for.
    QVDAppDelegate::Services services;
    services.tray = std::make_shared<RecordingTrayHost>();
    services.instanceLock = std::make_shared<RecordingInstanceLock>();
    services.powerEvents = std::make_shared<FakePowerEvents>();
    services.workingFolder = QString::fromStdString(testRoot());
    services.initLogMutex = [] { return kErrMutexInit; };
    bool started = false;
    // Gives null if the test program runs on a plain QCoreApplication, hence the assertion before
    // the pointer is used.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The callback marks a successful start. It has to stay uncalled here, and the call has to
    // return by itself, as nothing in the test would quit an event loop.
    const int status = runClient(*app, services, [&](QVDAppDelegate&) { started = true; });
    EXPECT_EQ(status, QVDAppDelegate::kStartFailedStatus);
    EXPECT_FALSE(started);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrMutexInit});
    // Leftover events run while the prompter and the services are still in scope.
    settleEvents();
}

TEST(StartUp, SleepAndWakeReachTheApplicationOnceLaunched) {
    ShellFixture fixture;
    TestDelegate& app = fixture.make();
    // The delegate exists but has not launched, so this event must not reach it; that is why
    // sleeps ends at 1 although two are sent.
    fixture.power->sleep();
    EXPECT_EQ(app.sleeps, 0);
    app.applicationDidFinishLaunching();
    fixture.settle();
    fixture.power->sleep();
    fixture.power->wake();
    // A second wake without a sleep between them is passed on as well; the events are not paired
    // up.
    fixture.power->wake();
    EXPECT_EQ(app.sleeps, 1);
    EXPECT_EQ(app.wakes, 2);
}

}  // namespace
