// The file list listed again when work ends in the background, through the
// real window against the stand-in: the busy overlay of such a listing
// belongs to the browser's window (a closed or minimised browser shows
// nothing on the desktop), and a listing of the page shown keeps the user's
// rows and scroll, closes the list's menu and gives way to the folder the
// user chose meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browser/BrowsingFixture.h"
#include "browser/StoredItemsSupport.h"
#include "browser/state/BrowserConstants.h"
#include "common/RenderShot.h"
#include "common/TestEnv.h"
#include "common/WindowStacking.h"
#include "core/FileData.h"
#include "fakeservice/FakeService.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "storage/WidgetSettings.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"

namespace tenmori {
namespace {

using test::BrowsingFixture;
using test::storedFile;
using test::storedFolder;
using test::storedListItems;
using test::storedRecord;

class BrowserRelistTest : public BrowsingFixture {
protected:
    // What stands on the desktop now. Offscreen: the top-level windows shown
    // and not minimised. Under a window manager: the client windows it
    // manages that the X server has mapped.
    static std::set<quintptr> onDesktop() {
        std::set<quintptr> shown;
        if (!test::underWindowManager()) {
            for (const QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && !top->isMinimized()) shown.insert(reinterpret_cast<quintptr>(top));
            }
            return shown;
        }
        for (const WId id : test::windowStacking()) {
            QProcess info;
            info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
            if (!info.waitForFinished(5000)) continue;
            if (QString::fromLatin1(info.readAllStandardOutput()).contains(QStringLiteral("IsViewable"))) {
                shown.insert(static_cast<quintptr>(id));
            }
        }
        return shown;
    }
    static quintptr desktopIdOf(QWidget* window) {
        return test::underWindowManager() ? static_cast<quintptr>(window->winId()) : reinterpret_cast<quintptr>(window);
    }
    // A window that has come up on the desktop since `before`, waited for
    // `ms` (a window manager maps windows a while after they are shown).
    static bool newWindowComesUp(const std::set<quintptr>& before, int ms) {
        return test::spinUntil(
            [&] {
                for (const quintptr shown : onDesktop()) {
                    if (before.count(shown) == 0) return true;
                }
                return false;
            },
            ms);
    }
    // What has come up on the desktop since `before`: each window's title
    // (or class) and place, for a failure's message.
    static std::string newWindows(const std::set<quintptr>& before) {
        std::string shown;
        for (const quintptr id : onDesktop()) {
            if (before.count(id) != 0) continue;
            if (!test::underWindowManager()) {
                const auto* top = reinterpret_cast<const QWidget*>(id);
                shown +=
                    std::string(" ") + top->metaObject()->className() + " \"" + top->windowTitle().toStdString() + "\"";
                continue;
            }
            const QString info = test::xWindowInfo(static_cast<WId>(id), false);
            const QRegularExpression title(QStringLiteral("Window id: (.*)"));
            shown += " " + title.match(info).captured(1).toStdString() + " at " +
                     test::xWindowValue(info, QStringLiteral("Absolute upper-left X")).toStdString() + "," +
                     test::xWindowValue(info, QStringLiteral("Absolute upper-left Y")).toStdString();
        }
        return shown;
    }
    // A file of this machine to upload.
    static std::string localFile(const std::string& name) {
        const std::string folder = test::testRoot() + "/relist";
        QDir().mkpath(QString::fromStdString(folder));
        test::writeWholeFile(folder + "/" + name, name);
        return folder + "/" + name;
    }
    static size_t listingsStarted(test::TestBrowserWindow* browser) {
        size_t count = 0;
        for (const std::string& started : browser->gate->startedNow()) count += started.rfind("fileList: ", 0) == 0;
        return count;
    }
    static bool workDone(test::TestBrowserWindow* browser) {
        const std::shared_ptr<BrowserWorkers> workers = browser->workers();
        return test::spinUntil([&] { return !workers->upload.busy && !workers->copy.busy && !workers->move.busy; },
                               30000);
    }
    static void listFolder(test::TestBrowserWindow* browser, const std::string& id) {
        ASSERT_EQ(browser->gotoFileId(id.c_str()), 0);
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_EQ(std::string(browser->fileListFileData()->getFileId()), id);
    }

    // The listings of the folder are held by the stand-in until `release`
    // is set; the next one is asked for and waited for until it is in
    // flight.
    static void holdNextListing(test::TestBrowserWindow* browser, const std::string& folderId,
                                const std::atomic<bool>& release) {
        const std::string path = "/service/qvd/folder/" + folderId + "/list";
        const size_t before = requestsMatching(path).size();
        fake::Fault hold;
        hold.holdUntil = &release;
        svc().injectFault(path, 1, hold);
        browser->reloadFileList(false);
        ASSERT_TRUE(test::spinUntil([&] { return requestsMatching(path).size() > before; }));
    }
    // Minimised, and shown again as the menu's ツールを表示する shows it;
    // false where the window manager kept it minimised or away.
    static bool minimiseAndShowAgain(test::LoggedInClient* client, QWidget* window,
                                     const std::function<void()>& meanwhile) {
        window->showMinimized();
        if (!test::spinUntil([&] { return window->isMinimized() && onDesktop().count(desktopIdOf(window)) == 0; },
                             5000)) {
            return false;
        }
        meanwhile();
        client->app->openForm(kFormFolderList);
        return test::spinUntil([&] { return !window->isMinimized() && onDesktop().count(desktopIdOf(window)) != 0; },
                               5000);
    }
    // What the window shows at its list's middle: the busy layer over it,
    // or the list.
    static bool layerOverTheList(test::TestBrowserWindow* browser) {
        QWidget* window = browser->window();
        QVDTableView* table = browser->views.tableViewFileList;
        const QWidget* under = window->childAt(table->mapTo(window, table->rect().center()));
        const QWidget* layer = browser->loadingLayer();
        return layer != nullptr && under != nullptr && (under == layer || layer->isAncestorOf(under));
    }
    // The window as it is drawn: on the screen where a window manager shows
    // it (a window of its own over it would be drawn there too), else as it
    // draws itself.
    static QImage drawn(QWidget* window) {
        QApplication::processEvents();
        if (!test::underWindowManager()) return window->grab().toImage();
        test::spinUntil([] { return false; }, 300);
        const QRect area = window->geometry();
        return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // The mean brightness (0-255) of the picture outside `box`, and the
    // share of its pixels that are black.
    struct Brightness {
        double mean = 0;
        double black = 0;
    };
    static Brightness brightnessOutside(const QImage& picture, const QRect& box) {
        Brightness b;
        int count = 0;
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                if (box.contains(x, y)) continue;
                const QColor pixel = picture.pixelColor(x, y);
                b.mean += (pixel.red() + pixel.green() + pixel.blue()) / 3.0;
                b.black += pixel.red() + pixel.green() + pixel.blue() < 24 ? 1 : 0;
                ++count;
            }
        }
        if (count > 0) {
            b.mean /= count;
            b.black /= count;
        }
        return b;
    }

    // A listing the stand-in holds: the busy layer stands inside the
    // browser's window over the dimmed list (drawn, not black), no other
    // window of the client comes up, and the window keeps its size limits
    // (a resize resizes the layer with it). Minimised during the listing and
    // shown again, the browser comes back with the layer over it while the
    // listing runs, and without one once it has ended.
    void busyLayerBelongsToTheWindow() {
        const std::string folder = addFolder(myFolderId(), "一覧");
        addFiles(folder, "file", 60);
        std::unique_ptr<test::LoggedInClient> client;
        ASSERT_NO_FATAL_FAILURE(startClient(&client));
        test::TestBrowserWindow* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        QWidget* window = browser->window();
        window->show();
        ASSERT_TRUE(test::spinUntil([&] { return onDesktop().count(desktopIdOf(window)) != 0; }, 5000));
        ASSERT_NO_FATAL_FAILURE(listFolder(browser, folder));
        const QSize leastSize = window->minimumSize();
        const QSize mostSize = window->maximumSize();
        ASSERT_NE(leastSize, mostSize);
        const QSize size = window->size();

        const struct Case {
            const char* what;
            bool endsWhileMinimised;
        } cases[] = {{"shown again while the listing runs", false}, {"shown again after it ended", true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QImage plain = drawn(window);
            const std::set<quintptr> before = onDesktop();
            std::atomic<bool> release{false};
            struct Release {
                std::atomic<bool>& flag;
                ~Release() { flag = true; }
            } releaseOnExit{release};
            ASSERT_NO_FATAL_FAILURE(holdNextListing(browser, folder, release));
            ASSERT_TRUE(browser->isRetrievingShown());
            EXPECT_TRUE(layerOverTheList(browser));
            EXPECT_FALSE(newWindowComesUp(before, test::underWindowManager() ? 1500 : 0))
                << "a window of its own came up for the listing";

            // Dimmed around the white box, not black.
            const QRect box((size.width() - QVDLoadingWindowController::kBoxWidth) / 2,
                            (size.height() - QVDLoadingWindowController::kBoxHeight) / 2,
                            QVDLoadingWindowController::kBoxWidth, QVDLoadingWindowController::kBoxHeight);
            const Brightness without = brightnessOutside(plain, box);
            const Brightness with = brightnessOutside(drawn(window), box);
            test::renderShot(window, "browser-busy-layer");
            EXPECT_LT(with.mean, without.mean * 0.75) << "not dimmed";
            EXPECT_GT(with.mean, without.mean * 0.3) << "drawn black";
            EXPECT_LT(with.black, without.black + 0.1) << "drawn black";

            // The window stays resizable; the layer follows its size.
            EXPECT_EQ(window->minimumSize(), leastSize);
            EXPECT_EQ(window->maximumSize(), mostSize);
            window->resize(size + QSize(40, 30));
            EXPECT_TRUE(test::spinUntil([&] { return browser->loadingLayer()->geometry() == window->rect(); }, 5000));
            window->resize(size);
            ASSERT_TRUE(test::spinUntil([&] { return window->size() == size; }, 5000));

            ASSERT_TRUE(minimiseAndShowAgain(client.get(), window, [&] {
                if (!c.endsWhileMinimised) return;
                release = true;
                ASSERT_TRUE(waitIdle(browser));
            })) << "the browser stayed minimised";
            EXPECT_EQ(browser->isRetrievingShown(), !c.endsWhileMinimised);
            EXPECT_EQ(layerOverTheList(browser), !c.endsWhileMinimised);
            release = true;
            ASSERT_TRUE(waitIdle(browser));
            EXPECT_FALSE(browser->isRetrievingShown());
            EXPECT_FALSE(layerOverTheList(browser));
            EXPECT_EQ(listedFolderName(browser), "一覧");
            EXPECT_GE(rowOf(browser, "file_001.txt"), 0);
        }
        EXPECT_TRUE(client->prompter.codes().empty());
    }

    // The browser's first listing held by the stand-in as the browser first
    // shows: the browser is resizable and can be maximized from that show
    // on (no fixed size while its busy layer stands), as the window manager
    // reads its size hints.
    void resizableFromTheFirstShow() {
        std::atomic<bool> release{false};
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag = true; }
        } releaseOnExit{release};
        const std::string path = "/service/qvd/folder/" + myFolderId() + "/list";
        fake::Fault hold;
        hold.holdUntil = &release;
        svc().injectFault(path, 1, hold);
        auto client = std::make_unique<test::LoggedInClient>(false, false);
        client->realWorkers = {"fileList"};
        ASSERT_NO_FATAL_FAILURE(client->logIn());
        test::TestBrowserWindow* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        QWidget* window = browser->window();
        ASSERT_TRUE(test::spinUntil([&] { return !requestsMatching(path).empty(); }));
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(browser->isRetrievingShown());
        EXPECT_NE(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        if (test::underWindowManager()) {
            ASSERT_TRUE(test::spinUntil([&] { return onDesktop().count(desktopIdOf(window)) != 0; }, 5000));
            // What the manager allows on it as it first stands framed.
            test::spinUntil([] { return false; }, 300);
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(window->winId()),
                         QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("WM_NORMAL_HINTS")});
            ASSERT_TRUE(xprop.waitForFinished(5000));
            const QString hints = QString::fromLatin1(xprop.readAllStandardOutput());
            EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_ACTION_RESIZE"))) << hints.toStdString();
            EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ"))) << hints.toStdString();
            EXPECT_FALSE(hints.contains(QStringLiteral("maximum size"))) << hints.toStdString();
        }
        release = true;
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_FALSE(browser->isRetrievingShown());
        EXPECT_EQ(listedFolderName(browser), "マイフォルダ");
    }

    // An upload, a copy and a move (one of whose items clashes, so that the
    // folder is listed anew) into the folder listed: the browser is closed
    // with its × while the work runs. When the work and the listing it
    // started have ended, nothing of the browser stands on the desktop;
    // shown again from the menu, the browser shows the folder as it is now,
    // and no overlay.
    void closedDuringWorkLeavesNothingOnTheDesktop() {
        enum class Work { Upload, Copy, Move };
        const struct Case {
            const char* what;
            Work work;
            const char* arrives;  // the name the listed folder shows afterwards
        } cases[] = {
            {"an upload", Work::Upload, "送った.txt"},
            {"a copy", Work::Copy, "写し.txt"},
            {"a move", Work::Move, "F"},
        };
        const std::string sources = addFolder(myFolderId(), "元");
        storedFile(sources, "写し.txt", "c");
        const std::string moved = storedFolder(sources, "F");
        const std::string clashing = storedFolder(sources, "G");
        std::vector<std::string> targets;
        for (const Case& c : cases) targets.push_back(addFolder(myFolderId(), std::string("先・") + c.what));
        storedFolder(targets[2], "G");
        const std::string local = localFile("送った.txt");

        std::unique_ptr<test::LoggedInClient> client;
        ASSERT_NO_FATAL_FAILURE(startClient(&client));
        test::TestBrowserWindow* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        for (const char* worker : {"upload", "copy", "move"}) browser->runReal(worker);
        browser->widgetSettings()->setUploadSetting('0');
        QWidget* window = browser->window();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string target = targets[static_cast<size_t>(&c - cases)];
            ASSERT_NO_FATAL_FAILURE(listFolder(browser, target));
            window->show();
            ASSERT_TRUE(test::spinUntil([&] { return onDesktop().count(desktopIdOf(window)) != 0; }, 5000));
            const std::set<quintptr> before = onDesktop();
            const size_t listings = listingsStarted(browser);
            const size_t started = browser->gate->startedCount();

            browser->gate->close();
            const std::unique_ptr<FileData> to = storedRecord(target);
            const int control = browser::kControlFileList;
            switch (c.work) {
                case Work::Upload:
                    ASSERT_EQ(browser->asyncUpload({local}, to.get(), nullptr, control), 0);
                    break;
                case Work::Copy:
                    ASSERT_EQ(browser->asyncCopy(storedListItems({test::storedChild(sources, "写し.txt")}), to.get(),
                                                 control, control),
                              0);
                    break;
                case Work::Move:
                    ASSERT_EQ(browser->asyncMove(storedListItems({moved, clashing}), storedRecord(sources).get(),
                                                 to.get(), control, control),
                              0);
                    break;
            }
            ASSERT_TRUE(test::spinUntil([&] { return browser->gate->startedCount() > started; }));
            EXPECT_FALSE(browser->windowShouldClose());
            // A window manager carries the minimise out a moment later.
            ASSERT_TRUE(test::spinUntil([&] { return window->isMinimized(); }, 5000));
            browser->gate->release();
            ASSERT_TRUE(workDone(browser));
            ASSERT_TRUE(waitIdle(browser));
            ASSERT_GT(listingsStarted(browser), listings) << "the folder was not listed again";

            EXPECT_FALSE(newWindowComesUp(before, test::underWindowManager() ? 2000 : 0))
                << "a window came up while the browser was closed:" << newWindows(before);
            EXPECT_FALSE(browser->isRetrievingShown());

            client->app->openForm(kFormFolderList);
            EXPECT_TRUE(test::spinUntil(
                [&] { return !window->isMinimized() && onDesktop().count(desktopIdOf(window)) != 0; }, 5000));
            EXPECT_EQ(std::string(browser->fileListFileData()->getFileId()), target);
            EXPECT_GE(rowOf(browser, c.arrives), 0);
            EXPECT_FALSE(browser->isRetrievingShown());
            client->prompter.clear();
        }
    }
};

TEST_F(BrowserRelistTest, ClosedDuringWorkTheBrowserLeavesNothingOnTheDesktop) {
    closedDuringWorkLeavesNothingOnTheDesktop();
}

// The same under a window manager, by the windows it maps (run by hand:
// scripts/with-window-manager <browser tests> --gtest_filter='*WindowManager*').
TEST_F(BrowserRelistTest, ClosedDuringWorkTheBrowserLeavesNothingOnTheDesktopUnderAWindowManager) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager maps windows";
    closedDuringWorkLeavesNothingOnTheDesktop();
}

TEST_F(BrowserRelistTest, TheBusyLayerOfAListingBelongsToTheBrowsersWindow) { busyLayerBelongsToTheWindow(); }

// The same under a window manager, by the windows it maps and the screen it
// draws (run by hand: scripts/with-window-manager [--frameless] <browser
// tests> --gtest_filter='*WindowManager*').
TEST_F(BrowserRelistTest, TheBusyLayerOfAListingBelongsToTheBrowsersWindowUnderAWindowManager) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager maps windows";
    busyLayerBelongsToTheWindow();
}

TEST_F(BrowserRelistTest, TheBrowserIsResizableFromItsFirstShow) { resizableFromTheFirstShow(); }

TEST_F(BrowserRelistTest, TheBrowserIsResizableFromItsFirstShowUnderAWindowManager) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window manager reads the size hints";
    resizableFromTheFirstShow();
}

// A listing of the page shown (the re-list after an upload) keeps the rows
// the user chose, by id, and where the list or the icons were scrolled to;
// the list's menu opened meanwhile closes, as its rows are listed anew.
// Another folder listed then starts at its top with nothing chosen.
TEST_F(BrowserRelistTest, AReListKeepsTheChosenRowsAndTheScrollAndClosesTheListsMenu) {
    const std::string folder = addFolder(myFolderId(), "多数");
    addFiles(folder, "file", 80);
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("upload");
    browser->widgetSettings()->setUploadSetting('0');
    browser->window()->show();
    QVDTableView* table = browser->views.tableViewFileList;
    QVDCollectionView* icons = browser->views.collectionViewFileList;
    QVDArrayController* list = browser->views.arrayController;
    QMenu* menu = browser->menus.cmsRightClickMenu;

    const struct Case {
        const char* what;
        bool icons;
        const char* uploaded;
    } cases[] = {{"the list", false, "zz1.txt"}, {"the icons", true, "zz2.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.icons) {
            browser->btnDispIcon_Click();
        } else {
            browser->btnDispList_Click();
        }
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_NO_FATAL_FAILURE(listFolder(browser, folder));
        table->doItemsLayout();
        QScrollBar* scroll = (c.icons ? static_cast<QAbstractScrollArea*>(icons) : table)->verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 0) << "the rows fit the view";
        list->setSelectionIndexes({rowOf(browser, "file_040.txt"), rowOf(browser, "file_045.txt")});
        scroll->setValue(scroll->maximum() / 2);
        const int top = scroll->value();
        ASSERT_GT(top, 0);
        // The list's row at its top as it is drawn.
        const auto topRow = [&] {
            const QModelIndex index = table->indexAt(QPoint(1, 1));
            return index.isValid() ? list->itemAt(index.row())->getFileData()->getFileName() : std::string();
        };
        const std::string firstShown = topRow();
        menu->popup(QPoint(20, 20));
        ASSERT_TRUE(menu->isVisible());

        ASSERT_EQ(browser->asyncUpload({localFile(c.uploaded)}, browser->fileListFileData(), nullptr,
                                       browser::kControlFileList),
                  0);
        ASSERT_TRUE(workDone(browser));
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_GE(rowOf(browser, c.uploaded), 0);

        std::vector<std::string> chosen;
        for (const QVDListViewItem* item : list->selectedItems()) chosen.push_back(item->getFileData()->getFileName());
        EXPECT_EQ(chosen, (std::vector<std::string>{"file_040.txt", "file_045.txt"}));
        EXPECT_EQ(scroll->value(), top);
        if (!c.icons) {
            EXPECT_EQ(topRow(), firstShown);
        }
        EXPECT_FALSE(menu->isVisible());
        menu->hide();

        ASSERT_NO_FATAL_FAILURE(listFolder(browser, myFolderId()));
        EXPECT_TRUE(list->selectedItems().empty());
        EXPECT_EQ(scroll->value(), 0);
    }
    // The view is a setting kept for the next window: back to the list.
    browser->btnDispList_Click();
    EXPECT_TRUE(waitIdle(browser));
    EXPECT_TRUE(client->prompter.codes().empty());
}

// Scrolled to the bottom with a row chosen: a new page (▶ ◀), a new order
// (a column header of the list) or another folder shows its first rows with
// nothing chosen, in the list and in the icons; only the page listed again
// keeps its scroll and its chosen row.
TEST_F(BrowserRelistTest, ANewPageOrderOrFolderStartsAtItsFirstRows) {
    const std::string folder = addFolder(myFolderId(), "多数");
    addFiles(folder, "file", 250);
    const std::string other = addFolder(myFolderId(), "別");
    addFiles(other, "other", 120);
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->show();
    QVDTableView* table = browser->views.tableViewFileList;
    QVDCollectionView* icons = browser->views.collectionViewFileList;
    QVDArrayController* list = browser->views.arrayController;
    const int nameColumn = list->columnForKey(QStringLiteral("fileNameThumb"));

    const struct Step {
        const char* what;
        std::function<void()> act;
        bool keeps;         // the place stays
        bool listOnly;      // only the list has the headers
        const char* first;  // the first row of the page (null: not looked at)
    } steps[] = {
        {"▶ the next page", [&] { browser->btnPagingNext_Click(); }, false, false, "file_101.txt"},
        {"▶ the last page", [&] { browser->btnPagingNext_Click(); }, false, false, "file_201.txt"},
        {"◀ the page before", [&] { browser->btnPagingBack_Click(); }, false, false, "file_101.txt"},
        {"the page listed again", [&] { browser->reloadFileList(false); }, true, false, "file_101.txt"},
        {"a column header (a new order)", [&] { emit table->horizontalHeader()->sectionClicked(nameColumn); }, false,
         true, "file_250.txt"},
        {"another folder", [&] { ASSERT_EQ(browser->gotoFileId(other.c_str()), 0); }, false, false, nullptr},
        {"back to the folder", [&] { ASSERT_EQ(browser->gotoFileId(folder.c_str()), 0); }, false, false, nullptr},
    };
    for (const bool iconView : {false, true}) {
        SCOPED_TRACE(iconView ? "the icons" : "the list");
        if (iconView) {
            browser->btnDispIcon_Click();
        } else {
            browser->btnDispList_Click();
        }
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_NO_FATAL_FAILURE(listFolder(browser, folder));
        QScrollBar* scroll = (iconView ? static_cast<QAbstractScrollArea*>(icons) : table)->verticalScrollBar();
        for (const Step& step : steps) {
            if (iconView && step.listOnly) continue;
            SCOPED_TRACE(step.what);
            table->doItemsLayout();
            ASSERT_GT(scroll->maximum(), 0) << "the rows fit the view";
            scroll->setValue(scroll->maximum());
            const int bottom = scroll->value();
            const std::string chosen = listedNames(browser).back();
            list->setSelectionIndexes({rowOf(browser, chosen)});

            step.act();
            ASSERT_TRUE(waitIdle(browser));
            if (step.first != nullptr) {
                EXPECT_EQ(listedNames(browser).front(), step.first);
            }
            EXPECT_EQ(scroll->value(), step.keeps ? bottom : 0);
            std::vector<std::string> selected;
            for (const QVDListViewItem* item : list->selectedItems()) {
                selected.push_back(item->getFileData()->getFileName());
            }
            EXPECT_EQ(selected, step.keeps ? std::vector<std::string>{chosen} : std::vector<std::string>{});
            // The list's row at its top as it is drawn: the page's first.
            if (!iconView && !step.keeps) {
                EXPECT_EQ(table->rowAt(1), 0);
            }
        }
        // The order is a setting of the window: back to names ascending.
        if (!iconView) {
            emit table->horizontalHeader()->sectionClicked(nameColumn);
            ASSERT_TRUE(waitIdle(browser));
        }
    }
    // The view is a setting kept for the next window: back to the list.
    browser->btnDispList_Click();
    EXPECT_TRUE(waitIdle(browser));
    EXPECT_TRUE(client->prompter.codes().empty());
}

// While a listing runs: a folder chosen in the tree is listed once it has
// ended (the latest choice wins, and the tree keeps it), and a re-list
// asked for meanwhile runs after it instead of being dropped.
TEST_F(BrowserRelistTest, ListingsAskedWhileOneRunsFollowIt) {
    const std::string folder = addFolder(myFolderId(), "一覧");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->show();
    QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
    ASSERT_NE(myNode, nullptr);
    QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    outline->expand(tree->indexForNode(myNode));
    ASSERT_TRUE(waitIdle(browser));
    QVDTreeNode* listedNode = childNamed(browser, myNode, "一覧");
    QVDTreeNode* papers = childNamed(browser, myNode, "書類");
    ASSERT_NE(listedNode, nullptr);
    ASSERT_NE(papers, nullptr);
    const auto clickAt = [&](QVDTreeNode* node) {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier,
                          outline->visualRect(tree->indexForNode(node)).center());
    };
    const auto listedId = [&] { return std::string(browser->fileListFileData()->getFileId()); };

    // A re-list held at its start; the tree is clicked twice meanwhile.
    size_t listings = listingsStarted(browser);
    browser->gate->close();
    browser->reloadFileList(false);
    ASSERT_TRUE(test::spinUntil([&] { return listingsStarted(browser) > listings; }));
    clickAt(listedNode);
    clickAt(papers);
    EXPECT_EQ(tree->selectedNode(), papers);
    browser->gate->release();
    ASSERT_TRUE(test::spinUntil([&] { return listedId() == papers->getFileData()->getFileId(); }, 10000));
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(listedId(), papers->getFileData()->getFileId());
    EXPECT_EQ(tree->selectedNode(), papers);
    EXPECT_EQ(listingsStarted(browser), listings + 2) << "the choice before the latest was listed too";

    // A re-list asked for while a listing of the folder runs: one more
    // listing of it follows.
    ASSERT_NO_FATAL_FAILURE(listFolder(browser, folder));
    listings = listingsStarted(browser);
    browser->gate->close();
    browser->btnReload_Click();
    ASSERT_TRUE(test::spinUntil([&] { return listingsStarted(browser) > listings; }));
    storedFile(folder, "後から.txt", "x");
    browser->reloadFileList(false);
    browser->gate->release();
    ASSERT_TRUE(test::spinUntil([&] { return listingsStarted(browser) == listings + 2; }, 10000));
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(listedId(), folder);
    EXPECT_GE(rowOf(browser, "後から.txt"), 0);
    EXPECT_TRUE(client->prompter.codes().empty());
}

}  // namespace
}  // namespace tenmori
