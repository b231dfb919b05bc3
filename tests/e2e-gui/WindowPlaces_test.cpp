// The places of the windows a user opens from the storage browser, through
// its own menu commands, and of the notices of a login: a dialog opened
// again and again and closed as a user closes it (キャンセル, Escape, its
// close button) comes back at the one place each time, its whole frame
// inside the screen's available area; every notice stands flush at the
// available area's bottom-right corner by the whole frame the window manager
// draws. Offscreen the window system's frames are Qt's; under a window
// manager (scripts/with-window-manager [--frameless | --wm fluxbox]
// <e2e-gui tests> --gtest_filter='*WindowPlaces*') they are the frames the
// manager draws as the X server tells them, border included. Each dialog is
// a case of its own ('*WindowPlaces*/rename_by_escape' runs one).
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWindow>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WorkingDaySupport.h"
#include "backup/QVDRestoreSettings2WindowController.h"
#include "backup/RunHistoryWindowController.h"
#include "backup/RunStateWindowController.h"
#include "browser/dialogs/QVDPropertyWindowController.h"
#include "browser/dialogs/QVDRenameWindowController.h"
#include "common/WindowStacking.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/WindowPlacement.h"

namespace tenmori::day {
namespace {

constexpr int kOpenings = 20;

// Waits until the window manager shows the window framed (exposed once
// framed, without a frame where it draws none) and a moment more, for every
// placement the frame set off to run.
void waitFramed(QWidget* window) {
    if (!test::underWindowManager()) {
        test::settleEvents();
        return;
    }
    EXPECT_TRUE(waitFor([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
    QElapsedTimer settling;
    settling.start();
    waitFor([&] { return settling.elapsed() > 300; }, 1000);
}

// The whole frame of a shown window: under a window manager as the X server
// tells it; elsewhere as Qt does.
QRect frameOf(QWidget* window) {
    waitFramed(window);
    if (test::underWindowManager()) return test::drawnFrameOf(window);
    return window->frameGeometry();
}

std::string text(const QRect& frame) {
    std::ostringstream out;
    out << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    return out.str();
}

// Drags the window standing in `frame` by its user, away at even openings
// and back at odd ones, and waits until the manager has moved its frame
// and the window with it.
::testing::AssertionResult movedByItsUser(QWidget* window, const QRect& frame, int opening) {
    const QPoint by = opening % 2 == 0 ? QPoint(40, 30) : QPoint(-40, -30);
    const QPoint content = window->geometry().topLeft();
    if (!test::dragAsAUser(window, by)) return ::testing::AssertionFailure() << "not dragged from " << text(frame);
    const auto moved = [&] {
        const QPoint frameMoved = test::drawnFrameOf(window).topLeft() - frame.topLeft();
        return !frameMoved.isNull() && window->geometry().topLeft() - content == frameMoved;
    };
    if (!waitFor(moved, 5000)) return ::testing::AssertionFailure() << "not moved from " << text(frame);
    return ::testing::AssertionSuccess();
}

// A dialog the browser opens by a command of its own, and how the user
// closes it.
struct Dialog {
    const char* name;
    // Opens the dialog from the shown browser; its window is handed to
    // `shown`, which closes it, from inside the dialog's modal run for a
    // modal one.
    std::function<void(Client&, const std::function<void(QWidget*)>& shown)> open;
    // Whether the browser has let the closed dialog go.
    std::function<bool(QVDFolderListWindowController*)> closed;
};

// Presses Escape on the window's focused control, as the keyboard does.
void pressEscape(QWidget* window) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr && focused->window() == window ? focused : window, Qt::Key_Escape);
}

// Runs `command` (that opens a modal dialog) and hands the dialog, shown, to
// `shown` from inside its modal run.
void openModal(const std::function<void()>& command, const std::function<void(QWidget*)>& shown) {
    bool answered = false;
    test::answerNextModal([&](QWidget* modal) {
        answered = true;
        shown(modal);
    });
    command();
    EXPECT_TRUE(waitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }));
}

// Right-clicks the row and chooses the item of the list's menu.
void chooseForRow(QVDFolderListWindowController* browser, const std::string& row, QAction* item) {
    rightClickRow(browser, row);
    chooseMenuItem(browser, item);
}

template <class Screen>
Screen* screenOf(const std::shared_ptr<QVDWindowController>& field) {
    return dynamic_cast<Screen*>(field.get());
}

std::vector<Dialog> dialogs() {
    const auto rename = [](bool escape) {
        return [escape](Client& client, const std::function<void(QWidget*)>& shown) {
            QVDFolderListWindowController* browser = client.browser();
            openModal([&] { chooseForRow(browser, "写真", browser->menus.tmiRename); },
                      [&](QWidget* window) {
                          shown(window);
                          auto* dialog = screenOf<QVDRenameWindowController>(browser->renameScreen());
                          ASSERT_NE(dialog, nullptr);
                          if (escape) {
                              pressEscape(window);
                          } else {
                              QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
                          }
                      });
        };
    };
    return {
        {"rename_by_cancel", rename(false),
         [](QVDFolderListWindowController* browser) { return browser->renameScreen() == nullptr; }},
        {"rename_by_escape", rename(true),
         [](QVDFolderListWindowController* browser) { return browser->renameScreen() == nullptr; }},
        {"tags_by_cancel",
         [](Client& client, const std::function<void(QWidget*)>& shown) {
             QVDFolderListWindowController* browser = client.browser();
             openModal([&] { chooseForRow(browser, "メモ.txt", browser->menus.tmiTagSettings); },
                       [&](QWidget* window) {
                           shown(window);
                           auto* dialog = screenOf<QVDTagInputWindowController>(browser->tagInputScreen());
                           ASSERT_NE(dialog, nullptr);
                           QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
                       });
         },
         [](QVDFolderListWindowController* browser) { return browser->tagInputScreen() == nullptr; }},
        {"restore_settings_by_cancel",
         [](Client& client, const std::function<void(QWidget*)>& shown) {
             QVDFolderListWindowController* browser = client.browser();
             // The administrator's folder of the manual backups in the
             // security area: the command of its 復元 item.
             FileData folder;
             WorkingDay::adminBackupFolder(client, &folder);
             ASSERT_FALSE(::testing::Test::HasFailure());
             openModal([&] { ASSERT_EQ(browser->asyncLoadRestorePoint(&folder, 1), kOk); },
                       [&](QWidget* window) {
                           shown(window);
                           auto* dialog =
                               screenOf<QVDRestoreSettings2WindowController>(browser->restoreSettings2Screen());
                           ASSERT_NE(dialog, nullptr);
                           QTest::mouseClick(dialog->btnBack, Qt::LeftButton);
                       });
         },
         [](QVDFolderListWindowController* browser) { return browser->restoreSettings2Screen() == nullptr; }},
        {"properties_by_close",
         [](Client& client, const std::function<void(QWidget*)>& shown) {
             QVDFolderListWindowController* browser = client.browser();
             chooseForRow(browser, "写真", browser->menus.tmiProperty);
             ASSERT_EQ(browser->propertyScreenList()->size(), 1u);
             const std::shared_ptr<QVDWindowController> screen = browser->propertyScreenList()->begin()->second;
             auto* dialog = dynamic_cast<QVDPropertyWindowController*>(screen.get());
             ASSERT_NE(dialog, nullptr);
             // Its folder's size worked out (the window is as high as it
             // stays).
             ASSERT_TRUE(waitFor([&] { return !dialog->isSizeBusy(); }));
             shown(dialog->window());
             // The title bar's close button.
             dialog->window()->close();
         },
         [](QVDFolderListWindowController* browser) { return browser->propertyScreenList()->empty(); }},
    };
}

struct DialogCase {
    const char* name;
    size_t index;
};

// A day whose windows are placed as under a window manager.
class WindowPlacesDay : public WorkingDay {
protected:
    void SetUp() override {
        WorkingDay::SetUp();
        // A window manager's frame where the platform draws none.
        platformFrame_ = assumedFrameMargins();
        if (platformFrame_.isNull() && !test::underWindowManager()) setAssumedFrameMargins(kTypicalFrameMargins);
    }
    void TearDown() override {
        setAssumedFrameMargins(platformFrame_);
        WorkingDay::TearDown();
    }

    // Logs in (the computer set up earlier) and waits for the browser.
    std::unique_ptr<Client> loggedIn() {
        setUpEarlier();
        auto client = std::make_unique<Client>();
        client->typeAndLogIn();
        EXPECT_TRUE(client->waitForBrowser()) << requestLog() << " prompts " << prompter.count();
        return client;
    }

    QMargins platformFrame_;
};

class WindowPlaces : public WindowPlacesDay, public ::testing::WithParamInterface<DialogCase> {
protected:
    // Logs in with the browser listing my folder (写真 among its rows) and
    // the notices read; `*dialog` is the case's dialog. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void startWithTheDialog(std::unique_ptr<Client>* client, Dialog* dialog) {
        *client = loggedIn();
        QVDFolderListWindowController* browser = (*client)->browser();
        ASSERT_NE(browser, nullptr);
        (*client)->readNotices({});
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_TRUE(listed(browser, "写真")) << testing::PrintToString(rowNames(browser));
        const std::vector<Dialog> all = dialogs();
        ASSERT_LT(GetParam().index, all.size());
        *dialog = all[GetParam().index];
    }
};

TEST_P(WindowPlaces, ADialogOpenedAgainAndAgainByItsCommandStandsAtOnePlace) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    ASSERT_EQ(managed, test::underWindowManager()) << "the window manager's run is not on X11";
    std::unique_ptr<Client> client;
    Dialog dialog{};
    ASSERT_NO_FATAL_FAILURE(startWithTheDialog(&client, &dialog));
    QVDFolderListWindowController* browser = client->browser();
    const QRect area = availableAreaOf(browser->window());
    std::vector<QRect> frames;
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE(opening + 1);
        const size_t before = frames.size();
        dialog.open(*client, [&](QWidget* window) { frames.push_back(frameOf(window)); });
        if (HasFatalFailure()) return;
        ASSERT_EQ(frames.size(), before + 1) << "the dialog did not show";
        ASSERT_TRUE(waitFor([&] { return dialog.closed(browser) && browserIdle(browser); }));
        test::settleEvents();
    }
    std::ostringstream tops;
    for (const QRect& frame : frames) tops << " " << frame.top();
    std::cout << "[ places   ] " << dialog.name << ": tops" << tops.str() << "\n";
    std::ostringstream off;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == frames.front() && area.contains(frames[i])) continue;
        off << " opening " << i + 1 << " at " << text(frames[i]) << ";";
    }
    EXPECT_EQ(off.str(), "") << "first at " << text(frames.front()) << " in " << text(area);
}

// Moved by its user (by its title bar, or with Alt where the manager draws
// none) back and forth at each of 20 openings and closed as its user closes
// it, the dialog opens again where it was left.
TEST_P(WindowPlaces, ADialogMovedByItsUserOpensAgainWhereItWasLeft) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager moves windows for their user";
    std::unique_ptr<Client> client;
    Dialog dialog{};
    ASSERT_NO_FATAL_FAILURE(startWithTheDialog(&client, &dialog));
    QVDFolderListWindowController* browser = client->browser();
    std::optional<QRect> left;
    std::ostringstream off;
    std::ostringstream places;
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE(opening + 1);
        bool shown = false;
        dialog.open(*client, [&](QWidget* window) {
            shown = true;
            const QRect frame = frameOf(window);
            places << " " << frame.x() << "," << frame.y();
            if (left && frame != *left) off << " opening " << opening + 1 << " at " << text(frame) << ";";
            ASSERT_TRUE(movedByItsUser(window, frame, opening));
            left = test::drawnFrameOf(window);
        });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(shown) << "the dialog did not show";
        ASSERT_TRUE(waitFor([&] { return dialog.closed(browser) && browserIdle(browser); }));
        test::settleEvents();
    }
    std::cout << "[ places   ] " << dialog.name << ": opened at" << places.str() << "\n";
    EXPECT_EQ(off.str(), "") << "each time left at the place of the opening before";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WindowPlaces,
                         ::testing::Values(DialogCase{"rename_by_cancel", 0}, DialogCase{"rename_by_escape", 1},
                                           DialogCase{"tags_by_cancel", 2}, DialogCase{"restore_settings_by_cancel", 3},
                                           DialogCase{"properties_by_close", 4}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// The run histories (the backups', and the restores' behind their tab) and
// a run's detail, each of which opens where the other was left: the
// detail, moved by its user at each of 20 openings and left by 戻る or
// Escape, takes the history along, so that the history comes back and the
// next detail opens where the last one was left.
struct HistoryCase {
    const char* name;
    bool restores;
    bool escape;
};

class WindowPlacesOfRunHistories : public WindowPlacesDay, public ::testing::WithParamInterface<HistoryCase> {
protected:
    // One finished backup run and one finished restore run in the
    // account's histories, with their file lists, from an earlier day.
    static void ranEarlier() {
        const std::string account = accountId();
        BackupFileList files;
        for (const char* name : {"見積書.txt", "請求書.txt"}) {
            BackupFileData file;
            const std::string path = std::string("/home/yamada/書類/") + name;
            file.setFilePath(path.c_str());
            file.setFileName(name);
            const std::string relative = std::string("書類/") + name;
            file.setFileRelativePath(relative.c_str());
            file.setBackupRelativePath(relative.c_str());
            file.setStatus('1');
            files.addBackupFileData(&file);
        }
        HistoryData run;
        run.setStartAt("20240601090000");
        run.setEndAt("20240601091000");
        run.setFileCount(2);
        run.setFileSize(20);
        run.setStatus('1');
        HistoryList backups;
        run.setClientAutobackupId("0123456789abcdef0123456789abcdef");
        run.setFromFolder("/home/yamada/書類");
        run.setExecutionType('1');
        ASSERT_EQ(backups.addHistoryData(&run, '1'), kOk);
        ASSERT_EQ(saveBackupHistoryDetailList(&files, account.c_str(), run.getClientAutobackupId()), kOk);
        ASSERT_EQ(saveBackupHistoryList(&backups, account.c_str()), kOk);
        HistoryList restores;
        run.setClientAutobackupId("");
        run.setClientRestoreId("fedcba9876543210fedcba9876543210");
        run.setFromFolder("/管理者フォルダ/書類");
        run.setToFolder("/home/yamada/復元先");
        run.setExecutionType('2');
        ASSERT_EQ(restores.addHistoryData(&run, '1'), kOk);
        ASSERT_EQ(saveRestoreHistoryDetailList(&files, account.c_str(), run.getClientRestoreId()), kOk);
        ASSERT_EQ(saveRestoreHistoryList(&restores, account.c_str()), kOk);
    }

    // The history of the case, opened from the browser's 履歴 (the
    // restores through the backups' tab), shown with its run listed.
    static std::shared_ptr<RunHistoryWindowController> openHistory(QVDFolderListWindowController* browser,
                                                                   bool restores) {
        browser->menus.tmiHistory->trigger();
        const auto listed = [&](browser::GroupAScreen form) {
            std::shared_ptr<RunHistoryWindowController> history;
            waitFor([&] {
                history = std::dynamic_pointer_cast<RunHistoryWindowController>(browser->childScreen(form));
                return history != nullptr && history->isVisible() && !history->isLoading() &&
                       history->detailButtons().size() == 1;
            });
            return history;
        };
        std::shared_ptr<RunHistoryWindowController> history = listed(browser::GroupAScreen::BackupState);
        if (!restores || history == nullptr) return history;
        QTest::mouseClick(history->picRestoreState, Qt::LeftButton);
        return listed(browser::GroupAScreen::RestoreState);
    }
};

// Where a window of the frame size `size` stands at the bottom-left based
// origin another window of the frame `other` reports: its bottom-left
// corner at the other's, the whole frame inside the area.
QRect atOriginOf(const QRect& other, const QSize& size, const QRect& area) {
    QRect frame(QPoint(0, 0), size);
    frame.moveBottomLeft(other.bottomLeft());
    return keepFrameInside(frame, area);
}

TEST_P(WindowPlacesOfRunHistories, TheRunDetailMovedByItsUserTakesItsHistoryAlong) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager moves windows for their user";
    ranEarlier();
    ASSERT_FALSE(HasFatalFailure());
    const std::unique_ptr<Client> client = loggedIn();
    QVDFolderListWindowController* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    client->readNotices({});
    ASSERT_TRUE(waitIdle(browser));
    const std::shared_ptr<RunHistoryWindowController> history = openHistory(browser, GetParam().restores);
    ASSERT_NE(history, nullptr) << "the history did not list its run";
    const QRect area = availableAreaOf(history->window());
    std::optional<QRect> left;
    std::ostringstream detailsOff;
    std::ostringstream historyOff;
    std::ostringstream places;
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE(opening + 1);
        const QRect listFrame = frameOf(history->window());
        if (left && listFrame != atOriginOf(*left, listFrame.size(), area)) {
            historyOff << " after detail " << opening << " at " << text(listFrame) << ";";
        }
        QTest::mouseClick(history->detailButtons()[0], Qt::LeftButton);
        auto* detail = dynamic_cast<RunStateWindowController*>(history->visibleWindowController());
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(waitFor([&] { return detail->isVisible(); }));
        QWidget* window = detail->window();
        const QRect frame = frameOf(window);
        places << " " << frame.x() << "," << frame.y();
        if (frame != atOriginOf(listFrame, frame.size(), area) || (left && frame != *left)) {
            detailsOff << " opening " << opening + 1 << " at " << text(frame) << ";";
        }
        ASSERT_TRUE(movedByItsUser(window, frame, opening));
        left = test::drawnFrameOf(window);
        if (GetParam().escape) {
            pressEscape(window);
        } else {
            QTest::mouseClick(detail->btnBack, Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] {
            return history->isVisible() && !history->isLoading() && history->detailButtons().size() == 1;
        })) << "the history did not come back";
        test::settleEvents();
    }
    std::cout << "[ places   ] " << GetParam().name << ": details at" << places.str() << "\n";
    EXPECT_EQ(detailsOff.str(), "") << "each detail opens where the one before was left";
    EXPECT_EQ(historyOff.str(), "") << "the history comes back where its detail was left";
    history->closeSelf();
    EXPECT_TRUE(waitFor([&] {
        return browser->childScreen(GetParam().restores ? browser::GroupAScreen::RestoreState
                                                        : browser::GroupAScreen::BackupState) == nullptr;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Histories, WindowPlacesOfRunHistories,
    ::testing::Values(HistoryCase{"backups_by_back", false, false}, HistoryCase{"backups_by_escape", false, true},
                      HistoryCase{"restores_by_back", true, false}, HistoryCase{"restores_by_escape", true, true}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// The notices of a login, each as it comes up, stand flush at the bottom
// right corner of the available area by the whole frame the window manager
// draws (the area leaves out a bottom toolbar), also when the user
// maximizes the browser as it first shows.
class WindowPlacesOfNotices : public WorkingDay {
protected:
    // Confirms the notices one by one; where each one stood off the corner.
    static std::string noticesOffTheCorner(Client& client, int* shown) {
        std::ostringstream off;
        while (const std::shared_ptr<QVDNoticeWindowController> popup = client.app->noticeWindow()) {
            QWidget* window = popup->window();
            const QRect frame = frameOf(window);
            const QRect area = availableAreaOf(window);
            ++*shown;
            if (frame.bottomRight() != area.bottomRight() || !area.contains(frame)) {
                off << "notice " << *shown << " at " << text(frame) << " in " << text(area) << "\n";
            }
            QTest::mouseClick(popup->btnOK(), Qt::LeftButton);
            client.settle();
            if (*shown >= 10) break;
        }
        return off.str();
    }
};

TEST_F(WindowPlacesOfNotices, TheNoticesOfALoginStandFlushAtTheAvailableAreasCorner) {
    setUpEarlier();
    auto client = std::make_unique<Client>();
    client->typeAndLogIn();
    ASSERT_TRUE(client->waitForBrowser()) << requestLog();
    client->settle();
    int shown = 0;
    EXPECT_EQ(noticesOffTheCorner(*client, &shown), "");
    EXPECT_GE(shown, 4);
    EXPECT_LT(shown, 10);
}

// The browser maximized by its user (through the window manager) 50 ms
// after it first shows, while the first notice comes up.
TEST_F(WindowPlacesOfNotices, TheNoticesStandInTheCornerWhenTheBrowserIsMaximizedAsItShows) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager maximizes windows for their user";
    setUpEarlier();
    auto client = std::make_unique<Client>();
    client->typeAndLogIn();
    const auto firstShown = [&] {
        QVDFolderListWindowController* browser = client->browser();
        return browser != nullptr && browser->isVisible() && browser->window()->windowHandle() != nullptr &&
               browser->window()->windowHandle()->isExposed();
    };
    ASSERT_TRUE(waitFor(firstShown)) << requestLog();
    QElapsedTimer since;
    since.start();
    waitFor([&] { return since.elapsed() >= 50; }, 1000);
    QWidget* browserWindow = client->browser()->window();
    ASSERT_TRUE(test::runWindowTool(
        QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(browserWindow->winId()),
                                   QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
    ASSERT_TRUE(client->waitForBrowser()) << requestLog();
    ASSERT_TRUE(waitFor([&] { return browserWindow->isMaximized(); }, 5000)) << "the browser was not maximized";
    client->settle();
    int shown = 0;
    EXPECT_EQ(noticesOffTheCorner(*client, &shown), "");
    EXPECT_GE(shown, 4);
    EXPECT_LT(shown, 10);
}

}  // namespace
}  // namespace tenmori::day
