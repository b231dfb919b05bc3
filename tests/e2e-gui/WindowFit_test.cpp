// Every window of the client fits a laptop's screen: at 1366 x 768 and at
// 1280 x 720, less a desktop panel, each window and its title bar lie inside
// the screen, and a window whose content is taller shows it in a scroll area
// with every control still there.
#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <algorithm>
#include <sstream>
#include <string>

#include "common/RenderShot.h"
#include "e2e-gui/RegisteredScreens.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FolderPicker.h"
#include "platform/ui/Prompter.h"
#include "ui/QVDWindow.h"
#include "ui/WindowPlacement.h"

namespace tenmori {
namespace {

TEST(WindowFit, EveryScreenFitsALaptopScreen) {
    RecordingPrompter prompter;
    ScopedPrompter prompts(prompter);
    RecordingClock clock;
    ScopedClock clocks(clock);
    RecordingDesktopOpener opener;
    ScopedDesktopOpener opens(opener);
    RecordingFolderPicker picker;
    ScopedFolderPicker pickers(picker);

    // The screens less a 32-pixel panel at the top.
    const struct {
        const char* what;
        QRect available;
    } areas[] = {
        {"1366x768", QRect(0, 32, 1366, 768 - 32)},
        {"1280x720", QRect(0, 32, 1280, 720 - 32)},
    };
    test::ScreenRegistrations registrations;
    std::ostringstream unfit;
    int walked = 0;
    int scrolled = 0;
    for (const test::RegisteredScreen& screen : registrations.all()) {
        // The terms of use are a web page in a window of the size given.
        if (screen.webView) continue;
        const std::shared_ptr<QVDWindowController> controller = screen.make();
        if (controller == nullptr) continue;
        QVDWindow* window = controller->window();
        ++walked;
        const QSize content = window->size();
        for (const auto& area : areas) {
            QScrollArea* scroller = fitIntoArea(window, area.available);
            const QSize frame = window->size().grownBy(frameMarginsOf(window));
            if (frame.width() > area.available.width() || frame.height() > area.available.height()) {
                unfit << screen.name << " at " << area.what << ": " << frame.width() << "x" << frame.height() << "\n";
            }
            // Scrolled content keeps its size (a laid-out one at least its
            // layout's least size): every control is reachable.
            const QWidget* inside = scroller != nullptr ? scroller->widget() : nullptr;
            const QSize least = inside != nullptr && inside->layout() != nullptr ? inside->minimumSizeHint() : content;
            if (inside != nullptr && (inside->width() < least.width() || inside->height() < least.height())) {
                unfit << screen.name << " at " << area.what << " lost its content's size\n";
            }
        }
        if (contentScrollerOf(window) != nullptr) {
            ++scrolled;
            // As a person sees it on the smaller screen.
            std::string shot = "fitted_" + screen.name;
            std::replace(shot.begin(), shot.end(), ' ', '_');
            test::renderShot(window, shot.c_str());
        }
        controller->closeSelf();
    }
    EXPECT_GT(walked, 60);
    // The tall screens (employee lists, auto-delete settings) scroll.
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(unfit.str(), "");
}

}  // namespace
}  // namespace tenmori
