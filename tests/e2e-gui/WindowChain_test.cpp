// A screen opened by another takes the origin its opener hands it (the
// lower left corner of the frame), and its opener takes the origin the
// screen reports as it closes: opened and closed 20 times in a row, each
// screen stands at the same place each time, whole inside the screen's
// available area, also where it changes its height after it was placed (the
// properties window) and where it first stood near the bottom of the screen.
// Offscreen a window manager's frame is assumed; under a window manager
// (scripts/with-window-manager <e2e-gui tests>
// --gtest_filter='*WindowChain.*') the frames are the ones it draws. Each
// chain is a case of its own ('*WindowChain.*/tags' runs the tag input's).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QWindow>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDRestoreSettings2WindowController.h"
#include "backup/QVDRestoreSettings3WindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "browser/BrowserItem.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/dialogs/QVDGenerationDownloadSettings2WindowController.h"
#include "browser/dialogs/QVDGenerationDownloadSettingsWindowController.h"
#include "browser/dialogs/QVDPropertyWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "browser/dialogs/QVDTagSelectWindowController.h"
#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "core/FileData.h"
#include "protocol/ServiceFixture.h"
#include "shell/QVDTerminalAuthKeyInputWindowController.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/WindowPlacement.h"

namespace tenmori {
namespace {

constexpr int kRounds = 20;

// The frame of a shown window, as the client takes it: under a window
// manager the one it drew, once it has framed the window and placed it
// (every placement the frame set off has run); offscreen the assumed one.
QRect shownFrame(QWidget* window) {
    if (test::underWindowManager()) {
        test::spinUntil(
            [&] {
                // Exposed once framed (without a frame where the manager
                // draws none).
                return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
            },
            5000);
        QElapsedTimer settling;
        settling.start();
        test::spinUntil([&] { return settling.elapsed() > 100; }, 1000);
    } else {
        test::settleEvents();
    }
    return QRect(frameTopLeftOf(window), window->size().grownBy(frameMarginsOf(window)));
}

// The step a screen opened, kept while the test uses it (null when none).
std::shared_ptr<QVDWindowController> kept(QVDWindowController* step) {
    return step != nullptr ? step->shared_from_this() : nullptr;
}

std::string text(const QRect& frame) {
    std::ostringstream out;
    out << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    return out.str();
}

// A screen its opener opens at an origin; where it opens a step of its own
// (`openChild`), the step takes its place, and the screen takes the step's
// place again when the step closes with Back.
struct Chain {
    const char* what;
    std::function<std::shared_ptr<QVDExWindowController>()> make;
    std::function<std::shared_ptr<QVDWindowController>(QVDExWindowController&)> openChild;
};

// A chain as a case: its name in the test's name, its place in chains().
struct ChainCase {
    const char* name;
    size_t index;
};

class WindowChain : public test::ServiceFixture, public ::testing::WithParamInterface<ChainCase> {
protected:
    void SetUp() override {
        client_ = std::make_unique<test::LoggedInClient>();
        browser_ = client_->lastBrowser();
        ASSERT_NE(browser_, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
        // A window manager's frame where the platform draws none.
        platformFrame_ = assumedFrameMargins();
        if (platformFrame_.isNull() && !test::underWindowManager()) setAssumedFrameMargins(kTypicalFrameMargins);
    }
    void TearDown() override {
        setAssumedFrameMargins(platformFrame_);
        browser_.reset();
        client_.reset();
    }

    // A stored item of the account as the browser lists it.
    BrowserItem item(bool folder) {
        auto record = std::make_unique<FileData>();
        record->setFileId(folder ? client_->app->records().myfolderData->getFileId() : "FILE-0001");
        record->setFileName(folder ? "マイフォルダ" : "見積書.pdf");
        record->setFolderFlg(folder ? '1' : '0');
        record->setSaveTime("20240115090000");
        record->setFileSize(2048);
        records_.push_back(std::move(record));
        return BrowserItem::fromFileData(*records_.back());
    }

    std::vector<Chain> chains() {
        const BrowserItem file = item(false);
        const BrowserItem folder = item(true);
        const auto property = [](BrowserItem shown) {
            return [shown]() -> std::shared_ptr<QVDExWindowController> {
                auto window = makeShared<QVDPropertyWindowController>();
                window->setItems(BrowserItems{shown});
                return window;
            };
        };
        return {
            {"properties of a file", property(file), nullptr},
            {"properties of a folder", property(folder), nullptr},
            {"tags, and their selection", [] { return makeShared<QVDTagInputWindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& tags = static_cast<QVDTagInputWindowController&>(screen);
                 tags.txtTag->setText(QStringLiteral("見積,請求"));
                 tags.openTagSelectForm();
                 return kept(tags.tagSelectScreen());
             }},
            {"generation download, and its second step",
             [file] {
                 auto window = makeShared<QVDGenerationDownloadSettingsWindowController>();
                 window->setFromFileId(file.getFileData()->getFileId());
                 window->setFromFilePath("/マイフォルダ/見積書.pdf");
                 return window;
             },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& first = static_cast<QVDGenerationDownloadSettingsWindowController&>(screen);
                 first.openGenerationDownloadSettings2Screen();
                 return kept(first.generationDownloadSettings2Screen());
             }},
            {"restore settings, and their second step",
             [] { return makeShared<QVDRestoreSettings2WindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& first = static_cast<QVDRestoreSettings2WindowController&>(screen);
                 first.openRestoreSettings3Form();
                 return kept(first.restoreSettings3Screen());
             }},
            {"backup settings, and the timing step", [] { return makeShared<QVDBackupSettingsWindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& settings = static_cast<QVDBackupSettingsWindowController&>(screen);
                 settings.openBackupTimingInputForm();
                 return kept(settings.backupTimingInputScreen());
             }},
            {"the wizard's destination, and its source step",
             [] { return makeShared<QVDToFolderInputWindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& destination = static_cast<QVDToFolderInputWindowController&>(screen);
                 destination.openFromFolderInputForm();
                 return kept(destination.fromFolderInputScreen());
             }},
            {"the wizard's source, and its timing step",
             [] { return makeShared<QVDFromFolderInputWindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& source = static_cast<QVDFromFolderInputWindowController&>(screen);
                 source.openBackupTimingInputForm();
                 return kept(source.backupTimingInputScreen());
             }},
            {"the terminal key, and its completion",
             [] { return makeShared<QVDTerminalAuthKeyInputWindowController>(); },
             [](QVDExWindowController& screen) -> std::shared_ptr<QVDWindowController> {
                 auto& key = static_cast<QVDTerminalAuthKeyInputWindowController&>(screen);
                 key.openTerminalAuthKeyCompletedScreen();
                 return key.completedScreen();
             }},
        };
    }

    std::unique_ptr<test::LoggedInClient> client_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
    std::vector<std::unique_ptr<FileData>> records_;
    QMargins platformFrame_;
};

TEST_P(WindowChain, EachScreenOpensWhereTheLastOneClosed) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    ASSERT_EQ(managed, test::underWindowManager()) << "the window manager's run is not on X11";
    const QRect area = availableAreaOf(nullptr);
    ASSERT_FALSE(area.isEmpty());
    const double screenHeight = mainScreenHeight();
    // Where the first screen of the chain is opened: in the middle of the
    // screen, and 5 pixels above its bottom (the screen moves in).
    const struct {
        const char* what;
        QPointF origin;
    } starts[] = {
        {"in the middle", QPointF(area.left() + 200, screenHeight - area.bottom() - 1 + 150)},
        {"near the bottom", QPointF(area.left() + 300, screenHeight - area.bottom() - 1 + 5)},
    };
    std::ostringstream drift;
    const std::vector<Chain> all = chains();
    ASSERT_LT(GetParam().index, all.size());
    const Chain& chain = all[GetParam().index];
    for (const auto& start : starts) {
        SCOPED_TRACE(std::string(chain.what) + ", " + start.what);
        QPointF origin = start.origin;
        // The frames of the screen (and of its step, and of the screen
        // again after the step) in each round.
        std::vector<std::vector<QRect>> rounds;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<QRect> frames;
            std::shared_ptr<QVDExWindowController> screen = chain.make();
            browser_->setSettingsToWindowController(screen.get());
            screen->setLocation(origin);
            screen->showSelf();
            ASSERT_FALSE(screen->isClosed());
            frames.push_back(shownFrame(screen->window()));
            if (chain.openChild) {
                const std::shared_ptr<QVDWindowController> step = chain.openChild(*screen);
                ASSERT_NE(step, nullptr);
                ASSERT_FALSE(step->isClosed());
                frames.push_back(shownFrame(step->window()));
                // Back: the screen takes the step's place and shows again.
                step->closeSelf(false);
                ASSERT_TRUE(test::spinUntil([&] { return screen->window()->isVisible(); }, 5000));
                frames.push_back(shownFrame(screen->window()));
            }
            screen->closeSelf(false);
            test::settleEvents();
            // The opener keeps the place for the next one.
            origin = screen->getLocation();
            rounds.push_back(frames);
        }
        std::ostringstream tops;
        for (const auto& frames : rounds) tops << " " << frames.front().top();
        std::cout << "[ chain    ] " << chain.what << ", " << start.what << ": tops" << tops.str() << "\n";
        // The first round whose frames differ from the first one's, or
        // leave the area.
        for (size_t round = 0; round < rounds.size(); ++round) {
            std::ostringstream off;
            for (size_t i = 0; i < rounds[round].size(); ++i) {
                const QRect& frame = rounds[round][i];
                if (frame == rounds.front()[i] && area.contains(frame)) continue;
                off << " window " << i + 1 << " at " << text(frame) << " (first " << text(rounds.front()[i]) << ");";
            }
            // Each window stands on the origin it was given: its frame's
            // lower left corner (the first where it was opened, a step
            // and the screen after it where the other one stood).
            const QPoint given(static_cast<int>(start.origin.x()),
                               static_cast<int>(screenHeight - start.origin.y()) - 1);
            for (size_t i = 0; i < rounds[round].size(); ++i) {
                const QPoint expected = i == 0 ? given : rounds[round][i - 1].bottomLeft();
                if (rounds[round][i].bottomLeft() == expected) continue;
                off << " window " << i + 1 << " ends at " << rounds[round][i].bottom() << ", not " << expected.y()
                    << ";";
            }
            if (off.str().empty()) continue;
            drift << chain.what << ", " << start.what << ", round " << round + 1 << ":" << off.str() << " in "
                  << text(area) << "\n";
            break;
        }
    }
    EXPECT_EQ(drift.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Chains, WindowChain,
                         ::testing::Values(ChainCase{"properties_of_a_file", 0}, ChainCase{"properties_of_a_folder", 1},
                                           ChainCase{"tags", 2}, ChainCase{"generation_download", 3},
                                           ChainCase{"restore_settings", 4}, ChainCase{"backup_settings", 5},
                                           ChainCase{"wizard_destination", 6}, ChainCase{"wizard_source", 7},
                                           ChainCase{"terminal_key", 8}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tenmori
