// The application's output progress windows, kept by key, and the modal
// MyNumber CSV output screen.
#include <gtest/gtest.h>
#include <QTest>

#include "ShellTestSupport.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ModalDriver.h"
#include "ui/MyNumberCsvOutputScreen.h"
#include "ui/QVDButton.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDLabel.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Probes the lookup with "1" to "9", so the keys come back in ascending order and a key of 10 or
// more would go unseen. The tests here have at most two windows open at a time, which keeps them
// well inside that range.
std::vector<std::string> keysOf(const QVDAppDelegate& app) {
    std::vector<std::string> keys;
    for (int key = 1; key <= 9; ++key) {
        if (app.csvDownloadingScreen(QString::number(key)) != nullptr) keys.push_back(std::to_string(key));
    }
    return keys;
}

TEST(CsvOutputWindows, KeyedByTheLatestNumberAndClosedByKey) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    fixture.logIn();
    ASSERT_EQ(app.makeCsvDownloadingScreenList(), 0);
    // The location has to be set before the windows open, because they take their position from it
    // on opening. Both windows are expected near this same point.
    app.setLocation(QPointF(140, 90));

    app.openCsvDownloadingScreen();
    app.openCsvDownloadingScreen();
    EXPECT_EQ(keysOf(app), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(app.screenKeyMax(), 2);
    // Both windows are fetched while they are still listed. After a window closes, the lookup by
    // key does not find it, yet isClosed() is asked of these two further down.
    const auto first = app.csvDownloadingScreen(QStringLiteral("1"));
    const auto second = app.csvDownloadingScreen(QStringLiteral("2"));
    for (const auto& window : {first, second}) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->getScreenMode(), 1);
        EXPECT_EQ(window->lblTitle->text(), QStringLiteral("CSV出力中"));
        // These compare addresses, not contents: the window must hold the application's own
        // records, so that a later change to them is seen in the window too.
        EXPECT_EQ(window->loginData(), app.records().loginData.get());
        EXPECT_EQ(window->connectSettings(), app.records().connectSettings.get());
        EXPECT_EQ(window->forceLogout(), app.records().forceLogout.get());
        // Placed before it was shown, when its frame's border was not known
        // yet: off by that border at most.
        EXPECT_NEAR(window->getLocation().x(), 140, 4);
        EXPECT_NEAR(window->getLocation().y(), 90, 4);
    }
    EXPECT_EQ(second->getScreenKey(), QStringLiteral("2"));

    // A failure report switches the latest window, brought back from the Dock.
    second->window()->showMinimized();
    // The report carries no key and goes to the window under the highest key. Here "2" changes
    // from mode 1 to mode 4, while "1" stays in mode 1.
    app.changeCsvDownloadingScreen(QVDDownloadingWindowController::kStateFailed);
    EXPECT_EQ(second->getScreenMode(), 4);
    EXPECT_FALSE(second->window()->isMinimized());
    EXPECT_EQ(second->lblTitle->text(), QStringLiteral("CSV出力に失敗しました。"));
    EXPECT_EQ(first->getScreenMode(), 1);

    // Closing the first by key leaves the second as the latest.
    EXPECT_EQ(app.closeCsvDownloadingScreen(QStringLiteral("1")), 0);
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(keysOf(app), std::vector<std::string>{"2"});
    // The maximum is a key, not a count: one window is left, but it still has key "2", and the
    // next report must find it there.
    EXPECT_EQ(app.screenKeyMax(), 2);
    app.changeCsvDownloadingScreen(QVDDownloadingWindowController::kStateSavingNoteMoved);
    EXPECT_EQ(second->getScreenMode(), 5);
    EXPECT_EQ(app.closeCsvDownloadingScreen(QStringLiteral("1")), 0);  // gone already

    // The user closes the last one: the list is empty and the keys start again.
    QTest::mouseClick(second->btnProcess, Qt::LeftButton);
    // The click closes the window from its own side, not through the application, and the
    // application must still drop it from the list.
    EXPECT_TRUE(second->isClosed());
    EXPECT_EQ(app.csvDownloadingScreenCount(), 0);
    // With the list empty the maximum falls back to 0, so the next window gets 0 + 1 and is "1"
    // again.
    EXPECT_EQ(app.screenKeyMax(), 0);
    app.openCsvDownloadingScreen();
    EXPECT_EQ(keysOf(app), std::vector<std::string>{"1"});
    // The key is reused but the window is not. A key remembered from before the list was emptied
    // may therefore name a different window.
    EXPECT_NE(app.csvDownloadingScreen(QStringLiteral("1")), first);

    // The browser going closes every output window.
    app.openCsvDownloadingScreen();
    const auto third = app.csvDownloadingScreen(QStringLiteral("1"));
    const auto fourth = app.csvDownloadingScreen(QStringLiteral("2"));
    // The overload without a key closes the whole list, and the maximum returns to 0 as it does
    // when the user closes the last window.
    app.closeCsvDownloadingScreen();
    EXPECT_TRUE(third->isClosed());
    EXPECT_TRUE(fourth->isClosed());
    EXPECT_EQ(app.csvDownloadingScreenCount(), 0);
    EXPECT_EQ(app.screenKeyMax(), 0);
}

TEST(CsvOutputWindows, SwitchingWithoutALatestWindowChangesNothing) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    app.changeCsvDownloadingScreen(4);  // no list yet
    // A report must not create the list as a side effect.
    EXPECT_FALSE(app.hasCsvDownloadingScreenList());
    ASSERT_EQ(app.makeCsvDownloadingScreenList(), 0);
    app.changeCsvDownloadingScreen(4);  // an empty list
    app.openCsvDownloadingScreen();
    app.openCsvDownloadingScreen();
    const auto first = app.csvDownloadingScreen(QStringLiteral("1"));
    // The latest ("2") closed by the user in state 4, with "1" still open:
    // the next report finds no window under the latest key.
    const auto second = app.csvDownloadingScreen(QStringLiteral("2"));
    // The window is put in state 4 directly, without a report through the application, so that the
    // click below is made on the button of a failed output.
    second->changeScreen(4);
    QTest::mouseClick(second->btnProcess, Qt::LeftButton);
    EXPECT_EQ(keysOf(app), std::vector<std::string>{"1"});
    // The report is dropped, not passed on to the next lower key: "1" is still running its own
    // output and must stay in mode 1.
    app.changeCsvDownloadingScreen(5);
    EXPECT_EQ(first->getScreenMode(), 1);
    app.closeCsvDownloadingScreen();
}

TEST(CsvOutputWindows, AnOutputBeforeTheListIsMadeIsStillKept) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    // makeCsvDownloadingScreenList() is left out on purpose. Opening has to work without it, and
    // the window must still be found by key and closed with the others.
    app.openCsvDownloadingScreen();
    ASSERT_EQ(app.csvDownloadingScreenCount(), 1);
    const auto window = app.csvDownloadingScreen(QStringLiteral("1"));
    app.closeCsvDownloadingScreen();
    EXPECT_TRUE(window->isClosed());
}

// ---- the MyNumber CSV output screen ----------------------------------------------------

class RecordingCsvScreen : public RecordingWindow, public MyNumberCsvOutputScreen {
public:
    explicit RecordingCsvScreen(WindowLog* log) : RecordingWindow(240, log) {}
    // The two setters keep what the application passes in, so the test can compare it while the
    // screen is open.
    void setUserIdList(const std::vector<std::string>& ids) override { userIds = ids; }
    void setTargetCnt(int count) override { targetCnt = count; }
    std::vector<std::string> userIds;
    // Starts at -1 so that a count that was not set can be told from a real count of 0.
    int targetCnt = -1;
};

TEST(CsvOutputScreen, RunsModallyOnceAtATimeAndActsOnHowItClosed) {
    struct Case {
        const char* what;
        int closeId;
        char myNumberAuthority;
        bool loggedOut;
        bool menuClosed;
    };
    // Close id 5 logs out even with authority '1'. With id 0 the authority decides: '0' closes the
    // browser's menu window, and '1' leaves everything as it was.
    const Case cases[] = {
        {"session ended", 5, '1', true, false},
        {"authority withdrawn", 0, '0', false, true},
        {"plain close", 0, '1', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellFixture fixture;
        // A weak pointer, so the test does not keep the screen alive and ownership stays with the
        // application. Every run of the factory points it at the newest screen.
        std::weak_ptr<RecordingCsvScreen> made;
        fixture.services.myNumberCsvOutputScreen = [&] {
            auto screen = makeShared<RecordingCsvScreen>(&fixture.log);
            made = screen;
            return screen;
        };
        TestDelegate& app = fixture.start();
        fixture.logIn();
        ASSERT_EQ(app.makeSessionRecords(), 0);
        app.records().myfolderData->setFileId("0123456789abcdef0123456789abcdef");
        app.openForm(kFormFolderList);
        fixture.settle();
        ASSERT_NE(fixture.browser(), nullptr);
        // Set after the browser opened, so the cases start alike and differ in what happens once
        // the output screen closes.
        app.records().loginData->setMynumberAuth(c.myNumberAuthority);
        // Drops the entries from opening the browser, so an "open:1" found later must come from
        // what followed the close.
        fixture.log.clear();

        const std::vector<std::string> ids = {"E001,1", "F017,2"};
        // Proves that the callback ran. Without it, all the checks inside would be skipped
        // unnoticed if no modal window appeared.
        bool sawModal = false;
        // Must be registered before the screen opens: the opening call below does not return until
        // the screen is closed, and this callback is what closes it.
        answerNextModal([&](QWidget* modal) {
            const auto screen = made.lock();
            ASSERT_NE(screen, nullptr);
            sawModal = modal == screen->window();
            EXPECT_EQ(screen->userIds, ids);
            EXPECT_EQ(screen->targetCnt, 12);
            EXPECT_EQ(screen->givenLocation(), QPointF(60, 70));
            EXPECT_EQ(screen->loginData(), app.records().loginData.get());
            EXPECT_EQ(screen->widgetSettings(), nullptr);
            // A second output while this one is open is refused.
            app.openZARP0240Window({"E002,1"}, 1, QPointF(0, 0));
            EXPECT_EQ(fixture.prompter.codes(), std::vector<int>{kErrDownloadInProgress});
            screen->closeSelf(false, c.closeId);
        });
        app.openZARP0240Window(ids, 12, QPointF(60, 70));  // returns once it closed
        // The closed event of a modal window follows its run a moment later.
        EXPECT_TRUE(spinUntil([&] { return app.sideWindow(SideWindow::MyNumberCsvOutput) == nullptr; }));
        fixture.settle();
        EXPECT_TRUE(sawModal);
        EXPECT_EQ(app.sideWindow(SideWindow::MyNumberCsvOutput), nullptr);
        const bool loggedOut = std::find(app.steps.begin(), app.steps.end(), "afterLogout") != app.steps.end();
        EXPECT_EQ(loggedOut, c.loggedOut);
        if (c.loggedOut) {
            EXPECT_NE(std::find(fixture.log.begin(), fixture.log.end(), "open:1"), fixture.log.end());
        }
        // After a logout the browser may be gone, which the else branch accepts for that case
        // alone. In the other cases it must still be there.
        if (RecordingBrowser* browser = fixture.browser()) {
            const bool closedMenu =
                std::find(browser->calls.begin(), browser->calls.end(), "closeZARP0030Window") != browser->calls.end();
            EXPECT_EQ(closedMenu, c.menuClosed);
        } else {
            EXPECT_TRUE(c.loggedOut);
        }
        // The next output may open.
        if (!c.loggedOut) {
            answerNextModal([&](QWidget*) { made.lock()->closeSelf(); });
            app.openZARP0240Window(ids, 1, QPointF(0, 0));
            EXPECT_TRUE(spinUntil([&] { return app.sideWindow(SideWindow::MyNumberCsvOutput) == nullptr; }));
            // Still one prompt, the refusal from the nested call above. A second one would mean
            // that the closed screen still counted as open.
            EXPECT_EQ(fixture.prompter.count(), 1);
        }
    }
}

}  // namespace
