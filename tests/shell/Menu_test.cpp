// The tray menu: its items by session, its commands, the icons, the menu window.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ShellTestSupport.h"
#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/ServiceUrl.h"
#include "platform/ui/DesktopWindows.h"
#include "shell/TrayMenuWindow.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Runs the tray menu inside an application started by ShellFixture, triggering its items directly
// and reading the result from recorded prompts, opened pages, tray pictures and open windows. A
// session is made by filling loginData or by logIn(), and the menu is then rebuilt or the icons
// are switched from that state. Replacement services have to be installed before start(). The last
// test does without the application and puts a menu window of its own against ordinary windows,
// where stacking is checked only under a window manager.
std::vector<std::string> menuTitles(const QMenu* menu) {
    std::vector<std::string> titles;
    for (const QAction* action : menu->actions()) titles.push_back(action->text().toStdString());
    return titles;
}

// The titles that appear with or without a session, in menu order. The first two stand before the
// administrator's items and the rest after them, which is why the expected list below is put
// together in two parts. The version is spelled out and has to be changed along with the
// program's.
const std::vector<std::string> kEveryone = {"ツールを表示する", "サービス紹介ページ", "ログ・設定ファイルの出力",
                                            "バージョン：v4.0.3.0", "終了する"};

TEST(TrayMenu, ItemsFollowAuthorityPlanAndSession) {
    struct Case {
        bool loggedIn;
        char authority;
        char plan;
        bool admin;       // "管理者設定"
        bool autoDelete;  // the two auto-delete items
    };
    // The administrator's item follows authority '0' alone. The two auto-delete items also need
    // plan '1' or '2': authority '0' with plan '0' has the first but not the others, and authority
    // '1' has none of them on any plan.
    const Case cases[] = {
        {false, 0, 0, false, false},    {true, '1', '1', false, false}, {true, '1', '0', false, false},
        {true, '1', '2', false, false}, {true, '0', '0', true, false},  {true, '0', '1', true, true},
        {true, '0', '2', true, true},
    };
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("authority ") + c.authority + " plan " + c.plan);
        LoginData* login = app.records().loginData.get();
        // One application serves all rows, so the previous row's session is cleared first; the row
        // without a login relies on this.
        login->clear();
        if (c.loggedIn) {
            login->setSessionId("S");
            login->setAuthority(c.authority);
            login->setPlan(c.plan);
        }
        app.makeTaskTrayMenu();
        std::vector<std::string> expected = {"ツールを表示する", "サービス紹介ページ"};
        if (c.admin) expected.push_back("管理者設定");
        if (c.autoDelete) {
            expected.push_back("自動削除設定状況一覧");
            expected.push_back("自動削除事前メール通知設定");
        }
        // Skips the two titles already at the front, so the optional items end up between them and
        // the log export.
        expected.insert(expected.end(), kEveryone.begin() + 2, kEveryone.end());
        EXPECT_EQ(menuTitles(app.menu()), expected);
        // Taking an item out of the menu keeps it for the next time.
        for (int i = 0; i < kMenuItemCount; ++i) ASSERT_NE(app.menuItem(static_cast<MenuCommand>(i)), nullptr);
    }
}

TEST(TrayMenu, ChoosingSettingsWhileALoginWindowShowsItsProcessingScreenDoesNothing) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    auto login = fixture.open(TopWindow::Login);
    ASSERT_NE(login, nullptr);
    login->dispProcessingScreen("ログイン中", false);
    // Confirms that the overlay is noticed at all; otherwise the command could do nothing for
    // another reason and the test would still pass.
    ASSERT_TRUE(app.checkDispProcessingScreen());
    app.menuItem(MenuCommand::Settings)->trigger();
    // Checked before the events settle, so a session check that was started and quickly finished
    // would still be caught.
    EXPECT_EQ(app.pendingSessionChecks(), 0);
    fixture.settle();
    // The very same window has to be open, not a new one in its place.
    EXPECT_EQ(fixture.open(TopWindow::Login), login);
    EXPECT_FALSE(login->isClosed());

    // Without the overlay the command runs: nobody is logged in, so the
    // router opens the login window anew.
    login->hideProcessingScreen();
    app.menuItem(MenuCommand::Settings)->trigger();
    fixture.settle();
    // The test still holds the old window, so it can be asked whether it was closed, and the new
    // one cannot be given its address.
    EXPECT_TRUE(login->isClosed());
    ASSERT_NE(fixture.open(TopWindow::Login), nullptr);
    EXPECT_NE(fixture.open(TopWindow::Login), login);

    // The terms and e-mail windows count as well.
    for (SideWindow side : {SideWindow::TermsAgreement, SideWindow::EmailRegistration}) {
        auto terms = makeShared<RecordingWindow>(0, &fixture.log);
        terms->showSelf();
        terms->dispProcessingScreen("登録中", false);
        app.setSideWindow(side, terms);
        EXPECT_TRUE(app.checkDispProcessingScreen());
        // With the window taken away the answer turns false again, although its overlay was not
        // hidden: only windows registered with the application count.
        app.setSideWindow(side, nullptr);
        EXPECT_FALSE(app.checkDispProcessingScreen());
        terms->closeSelf();
    }
}

TEST(TrayMenu, PageCommandsOpenTheServicePagesOfTheConnection) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    app.menuItem(MenuCommand::Web)->trigger();
    app.menuItem(MenuCommand::AdminSettings)->trigger();
    // Opens no page: three commands are triggered, but the count below is 2.
    app.menuItem(MenuCommand::Version)->trigger();
    ASSERT_EQ(fixture.opener().count(), 2);
    std::string web;
    std::string admin;
    // The expected addresses come from makeUrl() with the same connection settings, so the test
    // checks which page each command picks and not how an address is written.
    makeUrl(&web, kUrlWebSite, app.records().connectSettings.get(), nullptr);
    makeUrl(&admin, kUrlAdminPageFromMenu, app.records().connectSettings.get(), nullptr);
    EXPECT_EQ(fixture.opener().opened()[0], QUrl(QString::fromStdString(web)));
    EXPECT_EQ(fixture.opener().opened()[1], QUrl(QString::fromStdString(admin)));
    EXPECT_EQ(fixture.prompter.count(), 0);

    // No browser takes the page: the user is told, for each page.
    fixture.opener().setResult(false);
    for (MenuCommand command : {MenuCommand::Web, MenuCommand::AdminSettings}) {
        // Cleared for each command, so the single code expected belongs to this one and not to the
        // page before.
        fixture.prompter.clear();
        app.menuItem(command)->trigger();
        EXPECT_EQ(fixture.prompter.codes(), std::vector<int>{kErrBrowserLaunch});
    }
}

TEST(TrayMenu, IconsShowRunsUntilTheLastOneEnds) {
    ShellFixture fixture;
    fixture.tray->available = true;
    // The factories hand out these same objects, so the test can change what a run reports while
    // the application is using it.
    auto backups = std::make_shared<ScriptedBackupManagement>();
    auto restores = std::make_shared<ScriptedRestoreManagement>();
    fixture.services.backupManagementFactory = [backups] { return backups; };
    fixture.services.restoreManagementFactory = [restores] { return restores; };
    QVDAppDelegate& app = fixture.start();
    fixture.logIn();
    // Comes after logIn() and creates the session whose settings and history are filled in below.
    ASSERT_EQ(app.makeSessionRecords(), 0);

    // One configured folder that runs, one restore of the history that runs.
    BackupSettings* settings = app.session()->backupSettings();
    BackupFolderData folder;
    folder.setFolderPath("/home/user/書類");
    // This id and "R1" below are the keys under which the steps set the modes; a run is found only
    // if both sides use the same id.
    folder.setClientAutobackupId("B1");
    ASSERT_EQ(settings->addBackupFolderData(&folder), 0);
    HistoryData restore;
    restore.setClientRestoreId("R1");
    ASSERT_EQ(app.session()->restoreHistoryList()->addHistoryData(&restore, '1'), 0);

    app.dispTransmittingIcon();
    EXPECT_EQ(fixture.tray->iconImage(), QStringLiteral("appTransmitting"));
    EXPECT_EQ(fixture.tray->applicationImage(), QStringLiteral("QVDTransmitting"));

    struct Step {
        char backupMode;
        char restoreMode;
        bool stillTransmitting;
    };
    // A single running side is enough to keep the transmitting pictures: backup '1' or '3' with
    // restore '0', or backup '0' with restore '2'. Just the last step, with '0' on both sides,
    // brings the normal ones back.
    const Step steps[] = {{'1', '0', true}, {'3', '0', true}, {'0', '2', true}, {'0', '0', false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("backup ") + step.backupMode + " restore " + step.restoreMode);
        // Each step starts from the transmitting pictures, so the result comes from this step's
        // call and not from the one before.
        app.dispTransmittingIcon();
        backups->modes["B1"] = step.backupMode;
        restores->modes["R1"] = step.restoreMode;
        // A request rather than an order: the pictures change back only if no backup or restore is
        // still running.
        app.dispNormalIcon();
        EXPECT_EQ(fixture.tray->iconImage(),
                  step.stillTransmitting ? QStringLiteral("appTransmitting") : QStringLiteral("app"));
        EXPECT_EQ(fixture.tray->applicationImage(),
                  step.stillTransmitting ? QStringLiteral("QVDTransmitting") : QStringLiteral("QVD"));
    }
    EXPECT_FALSE(fixture.tray->picturesMissing);
}

TEST(TrayMenu, MenuWindowFollowsTheIconAndIsMinimisedInsteadOfClosed) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    TrayMenuWindow* window = app.menuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->image(), QStringLiteral("app"));
    app.dispTransmittingIcon();
    EXPECT_EQ(window->image(), QStringLiteral("appTransmitting"));
    app.dispNormalIcon();
    EXPECT_EQ(window->image(), QStringLiteral("app"));

    // Its × minimises it where the client can bring it back; where it
    // cannot (Wayland) the window stays, the client's way in.
    for (const bool bringsBack : {true, false}) {
        SCOPED_TRACE(bringsBack ? "the desktop gives it back" : "Wayland");
        RecordingDesktopWindows desktop;
        // Decides what the × does: true lets the window be minimised, false leaves it as it is.
        desktop.bringsBackMinimised = bringsBack;
        ScopedDesktopWindows installed(desktop);
        // QWidget::close() returns false when the window refuses the close event, so the × must
        // neither close nor hide it in either case.
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(window->isHidden());
        EXPECT_EQ(window->isMinimized(), bringsBack);
        // The desktop is asked for something only where it can bring the window back.
        EXPECT_EQ(desktop.requests.empty(), !bringsBack);
        EXPECT_EQ(app.menuWindow(), window);
        // Undoes the minimising, so the next round and the picture below start from a normal
        // window.
        window->showNormal();
    }

    // How it looks, with the menu open from its button.
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // popup() returns at once, where exec() would wait for a choice and stop the test here. The
    // events that follow let the menu be laid out before it is grabbed.
    app.menu()->popup(window->menuButton()->mapToGlobal(QPoint(0, window->menuButton()->height())));
    settleEvents();
    const QImage menuShot = app.menu()->grab().toImage();
    app.menu()->hide();
    ASSERT_FALSE(menuShot.isNull());
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/tray-menu-window.png")));
    EXPECT_TRUE(menuShot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/tray-menu.png")));
}

// The menu window is an ordinary window: a window the client shows after it
// (the login window, the browser, a question) comes up above it and stays
// there, its title bar and buttons free; the menu window never raises
// itself over it.
TEST(TrayMenu, WindowsShownAfterTheMenuWindowStayAboveIt) {
    QMenu menu;
    TrayMenuWindow menuWindow(&menu);
    menuWindow.showInCorner();
    // Tells whether the window manager already lists the window in its stacking order. Before
    // that, comparing positions would say nothing.
    const auto managed = [](const QWidget* window) {
        const std::vector<WId> order = windowStacking();
        return std::find(order.begin(), order.end(), window->winId()) != order.end();
    };
    // Without a window manager there is no order to wait for, and the condition holds at once.
    ASSERT_TRUE(spinUntil([&] { return !underWindowManager() || managed(&menuWindow); }, 20000));
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        QVDWindow later;
        later.resize(640, 420);
        later.show();
        later.raise();
        later.activateWindow();
        // Needs the window to be active and, where a window manager keeps an order, also above the
        // menu window. Without one, being active is all that can be checked.
        const auto above = [&] {
            return QApplication::activeWindow() == &later &&
                   (!underWindowManager() || standsAbove(&later, &menuWindow));
        };
        EXPECT_TRUE(spinUntil(above, 20000));
        // A question comes and goes over it (the window comes back to the
        // front, and the menu window does not come up with the question).
        {
            // Lives only in this block. Its end destroys the window, and the one below should come
            // to the front again, not the menu window.
            QVDWindow question;
            question.resize(300, 150);
            question.show();
            question.raise();
            question.activateWindow();
            // The result is not checked: this gives the question time to become active, and the
            // stacking afterwards is what counts.
            spinUntil([&] { return QApplication::activeWindow() == &question; }, 20000);
        }
        // Still above once everything the shows set off has run.
        QElapsedTimer since;
        since.start();
        // Used as a pause that keeps handling events: the condition turns true after 300 ms, well
        // before the limit of 1000. A plain sleep would hold back the very events that might raise
        // the menu window.
        spinUntil([&] { return since.elapsed() > 300; }, 1000);
        EXPECT_TRUE(!underWindowManager() || standsAbove(&later, &menuWindow));
        EXPECT_TRUE(menuWindow.isVisible());
    }
    // Lifts the rule that turns closing into minimising, so this window can go away at the end of
    // the test.
    menuWindow.allowClose();
}

}  // namespace
