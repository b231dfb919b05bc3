// Every modal screen the browser opens is application-modal from its first
// show on and is never hidden between that show and its modal run: a window
// manager may lose a window unmapped just after it was mapped, and a lost
// modal window leaves the browser without input.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/state/FormTable.h"
#include "ui/ModalDriver.h"
#include "ui/WindowShowLog.h"

namespace tenmori {
namespace {

class ModalScreensTest : public ::testing::Test, protected test::BrowserWindowSeams {
protected:
    void SetUp() override {
        for (int form : {browser::kFormZARN0160, browser::kFormZARN0161, browser::kFormZARN0165, browser::kFormZARN0166,
                         browser::kScreenSyncFolderCreate, browser::kScreenSyncFolderChange,
                         browser::kScreenSyncFolderDelete, browser::kScreenSyncFolderDetail}) {
            test::registerRecordingChild(form, 0, &children_.log, &children_.made);
        }
        browser_ = makeShared<test::TestBrowserWindow>();
        records_.handTo(*browser_);
        browser_->window();
        ASSERT_TRUE(test::spinUntil([this] { return !browser_->workers()->fileList.busy; }));
    }
    void TearDown() override { test::closeBrowserWindow(browser_); }

    struct Screen {
        const char* what;
        std::function<void()> open;
    };
    // Every modal screen the browser opens, each by its opener.
    std::vector<Screen> modalScreens() {
        test::Item folderItem = test::Item::of(true);
        folderItem.id = test::idOf("folder");
        folderItem.name = "書類";
        folder_ = folderItem.make();
        test::Item fileItem = test::Item::of(false);
        fileItem.id = test::idOf("file");
        fileItem.name = "見積書.pdf";
        const BrowserItem file = BrowserItem::fromFileData(*fileItem.make());
        QVDFolderListInvoke* invoke = browser_.get();
        const FileData* folder = folder_.get();
        return {
            {"rename", [=] { invoke->openRenameScreen(file, "見積書.pdf", 0); }},
            {"new folder", [=] { invoke->openCreateFolderScreen(folder, 0); }},
            {"delete confirmation", [=] { invoke->openDeleteConfirmScreen({file}, folder, 0); }},
            {"tags of an upload",
             [=, this] {
                 invoke->openTagInputScreen({"/tmp/a.txt"}, folder, 0);
                 // Its modal run starts a moment later.
                 clock_.advance(1000);
             }},
            {"tags of items",
             [=, this] {
                 invoke->openTagInputScreen(BrowserItems{file}, "見積", 0);
                 clock_.advance(1000);
             }},
            {"tags after their load", [=, this] { browser_->bwTag_ProgressChanged({file}, "見積"); }},
            {"auto-delete of a folder", [=] { invoke->openZARN0160Window(); }},
            {"auto-delete of a folder, confirmation", [=] { invoke->openZARN0161Window(); }},
            {"auto-delete of files", [=] { invoke->openZARN0165Window(); }},
            {"auto-delete of files, confirmation", [=] { invoke->openZARN0166Window(); }},
            {"auto-delete mail notice", [=] { invoke->openZARN0200Window(); }},
            {"sync folder made", [=] { invoke->openZARM0100Window(folder); }},
            {"sync folder changed", [=] { invoke->openZARM0110Window({file}); }},
            {"sync folder deleted or left", [=] { invoke->openZARM0120Window({file}, folder); }},
            {"sync folder detail", [=] { invoke->openZARM0130Window({file}, folder); }},
            {"new Office document", [=] { invoke->openOfficeNewScreen("FOLDER-1"); }},
            {"Office document in use", [=] { invoke->openOfficeExclusiveControlScreen("DOC-1", "佐藤"); }},
        };
    }
    // Opens the screen and hands its window to `inside` from inside its
    // modal run; then closes it and waits until the browser has let go of it.
    void openAndClose(const Screen& screen, const std::function<void(QWidget*)>& inside) {
        QPointer<QWidget> answered;
        test::answerNextModal(
            [&](QWidget* modal) {
                answered = modal;
                inside(modal);
                modal->close();
            },
            5000);
        screen.open();
        ASSERT_TRUE(test::spinUntil([&] { return answered != nullptr || ::testing::Test::HasFailure(); }, 10000));
        // The closed reaction follows the modal run a moment later and lets
        // go of the screen (the tag screens share theirs).
        EXPECT_TRUE(test::spinUntil([&] { return answered.isNull(); }, 5000));
    }

    test::RecordingChildScreens children_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
    std::unique_ptr<FileData> folder_;
};

TEST_F(ModalScreensTest, EachIsModalFromItsFirstShowAndNeverHiddenBeforeItsRun) {
    test::WindowShowLog& shows = test::WindowShowLog::shared();
    for (const Screen& screen : modalScreens()) {
        SCOPED_TRACE(screen.what);
        std::vector<std::string> shown;
        // Inside the modal run: what befell the window up to now.
        openAndClose(screen, [&](QWidget* modal) { shown = shows.of(modal); });
        EXPECT_EQ(shown, std::vector<std::string>{"modal show"});
    }
}

// Under a window manager every modal screen comes up on the screen (mapped:
// the window system shows it), opened and closed 50 times in a row. How soon a window manager frames a
// window on a loaded machine is beyond a test's bounds: the test runs by
// hand (scripts/with-window-manager <browser tests>
// --gtest_filter='ModalScreensTest.*WindowManager*') and is skipped elsewhere.
TEST_F(ModalScreensTest, EachComesUpUnderAWindowManager) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    if (!managed || QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(managed) << "the window manager's run is not on X11";
        GTEST_SKIP() << "no window manager frames windows";
    }
    constexpr int kRounds = 50;
    int opened = 0;
    int lost = 0;
    for (const Screen& screen : modalScreens()) {
        SCOPED_TRACE(screen.what);
        int lostHere = 0;
        for (int round = 0; round < kRounds; ++round) {
            openAndClose(screen, [&](QWidget* modal) {
                ++opened;
                const bool up = test::spinUntil(
                    [&] { return modal->windowHandle() != nullptr && modal->windowHandle()->isExposed(); }, 3000);
                if (!up) ++lostHere;
            });
            if (HasFatalFailure()) return;
        }
        lost += lostHere;
        std::cout << "[ modal    ] " << screen.what << ": " << lostHere << " of " << kRounds << " never came up\n";
    }
    std::cout << "[ modal    ] " << lost << " of " << opened << " modal windows never came up\n";
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace tenmori
