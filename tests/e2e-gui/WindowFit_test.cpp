// Every window of the client fits a laptop's screen: at 1366 x 768 and at
// 1280 x 720, less a desktop panel, each window and its title bar lie inside
// the screen, and a window whose content is taller shows it in a scroll area
// with every control still there, and at 1366 x 768 its buttons in view.
// Where the platform frames no window (offscreen), a window manager's title
// bar and borders are assumed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "common/EventWait.h"
#include "common/RenderShot.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "e2e-gui/RegisteredScreens.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/QVDZARG0270WindowController.h"
#include "shell/QVDZARG0280WindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDWindow.h"
#include "ui/WindowPlacement.h"

namespace tenmori {
namespace {

// Where a widget stands in its window.
QRect rectInWindow(const QWidget* widget, const QWidget* window) {
    return widget == window ? QRect(QPoint(0, 0), window->size())
                            : QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Lays a window's content out as showing it would: each layout, the outer
// ones first, for the size its widget has.
void layOutAsShown(QWidget* window) {
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (QLayout* layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}

// The buttons shown in a window that a person cannot see whole as it opens:
// a button lies inside the window and inside every part around it, unless a
// scrolled part of the screen's own (a list, a form) holds it.
std::string buttonsOutOfView(const QWidget* window) {
    const QScrollArea* fitted = contentScrollerOf(window);
    std::string out;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        const QRect whole = rectInWindow(button, window);
        QRect seen = whole;
        bool scrolledByTheScreen = false;
        for (const QWidget* around = button->parentWidget(); around != nullptr; around = around->parentWidget()) {
            const auto* scrolled = qobject_cast<const QAbstractScrollArea*>(around);
            if (scrolled != nullptr && scrolled != fitted) scrolledByTheScreen = true;
            seen &= rectInWindow(around, window);
            if (around == window) break;
        }
        if (scrolledByTheScreen || seen == whole) continue;
        const QString name = button->text().isEmpty() ? button->objectName() : button->text();
        std::ostringstream where;
        where << " (" << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height() << " in "
              << window->width() << "x" << window->height() << ")";
        out += " " + (name.isEmpty() ? std::string("(unnamed)") : name.toStdString()) + where.str();
    }
    return out;
}

TEST(WindowFit, EveryScreenFitsALaptopScreen) {
    const test::ScreenSeams seams;

    // The screens less a 32-pixel panel at the top.
    const struct {
        const char* what;
        QRect available;
        bool buttonsChecked;
    } areas[] = {
        {"1366x768", QRect(0, 32, 1366, 768 - 32), true},
        {"1280x720", QRect(0, 32, 1280, 720 - 32), false},
    };
    // A window manager's frame where the platform draws none.
    const QMargins platformFrame = assumedFrameMargins();
    if (platformFrame.isNull()) setAssumedFrameMargins(kTypicalFrameMargins);
    test::ScreenRegistrations registrations;
    std::ostringstream unfit;
    int walked = 0;
    int scrolled = 0;
    // (The terms of use are a web page in a window of the size given.)
    registrations.forEachWindowScreen([&](const std::string& name, QVDWindowController& controller) {
        QVDWindow* window = controller.window();
        ++walked;
        const QSize content = window->size();
        for (const auto& area : areas) {
            QScrollArea* scroller = fitIntoArea(window, area.available);
            const QSize frame = window->size().grownBy(frameMarginsOf(window));
            if (frame.width() > area.available.width() || frame.height() > area.available.height()) {
                unfit << name << " at " << area.what << ": " << frame.width() << "x" << frame.height() << "\n";
            }
            // Scrolled content keeps its size (a laid-out one at least its
            // layout's least size): every control is reachable.
            const QWidget* inside = scroller != nullptr ? scroller->widget() : nullptr;
            const QSize least = inside != nullptr && inside->layout() != nullptr ? inside->minimumSizeHint() : content;
            if (inside != nullptr && (inside->width() < least.width() || inside->height() < least.height())) {
                unfit << name << " at " << area.what << " lost its content's size\n";
            }
            // On the laptop's screen every button is in view.
            if (area.buttonsChecked) {
                layOutAsShown(window);
                const std::string hidden = buttonsOutOfView(window);
                if (!hidden.empty()) unfit << name << " at " << area.what << " hides buttons:" << hidden << "\n";
            }
        }
        if (contentScrollerOf(window) != nullptr) {
            ++scrolled;
            // As a person sees it on the smaller screen.
            std::string shot = "fitted_" + name;
            std::replace(shot.begin(), shot.end(), ' ', '_');
            test::renderShot(window, shot.c_str());
        }
        controller.closeSelf();
    });
    setAssumedFrameMargins(platformFrame);
    EXPECT_GT(walked, 60);
    // The tall screens (employee lists, auto-delete settings) scroll.
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(unfit.str(), "");
}

// Every screen shown under a window manager stands framed inside the
// screen's available area, its buttons in view. How soon a window manager
// frames a window on a loaded machine is beyond a test's bounds: the test
// runs by hand (scripts/with-window-manager <e2e-gui tests>
// --gtest_filter='WindowFit.*WindowManager*') and is skipped elsewhere.
TEST(WindowFit, EveryScreenStaysOnTheScreenUnderAWindowManager) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    if (!managed || QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(managed) << "the window manager's run is not on X11";
        GTEST_SKIP() << "no window manager frames windows";
    }
    const test::ScreenSeams seams;

    test::ScreenRegistrations registrations;
    std::ostringstream unfit;
    int checked = 0;
    int offScreen = 0;
    int closedThemselves = 0;
    registrations.forEachWindowScreen([&](const std::string& name, QVDWindowController& controller) {
        QVDWindow* window = controller.window();
        // Shown as the client shows it (placed as it shows), without its
        // screen's loading.
        window->show();
        // Exposed once framed (without a frame where the manager draws none).
        test::spinUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 5000);
        ++checked;
        if (!window->isVisible()) {
            // Closed by its own start (a load that needs the service).
            ++closedThemselves;
            return;
        }
        const QRect area = availableAreaOf(window);
        // Where the platform has not told the window's frame yet, the frame
        // the window manager gave the others.
        const QRect frame = window->geometry().marginsAdded(frameMarginsOf(window));
        const std::string hidden = buttonsOutOfView(window);
        const bool up = window->windowHandle() != nullptr && window->windowHandle()->isExposed();
        if (!up || !area.contains(frame) || !hidden.empty()) {
            ++offScreen;
            unfit << name << (up ? "" : " (never shown)") << ": frame " << frame.x() << "," << frame.y() << " "
                  << frame.width() << "x" << frame.height() << " in " << area.width() << "x" << area.height()
                  << (hidden.empty() ? "" : ", buttons out of view:" + hidden) << "\n";
        }
        controller.closeSelf();
    });
    std::cout << "[ fit      ] " << checked << " screens checked, " << offScreen << " off the screen, "
              << closedThemselves << " closed by their own start\n";
    EXPECT_GT(checked, 60);
    EXPECT_EQ(unfit.str(), "");
}

// The notices come up by themselves at the bottom right, however early
// after a login: each one, shown as the client shows it, stands framed
// inside the available area, in a row of logins. Under a window manager
// only (by hand, as above: --gtest_filter='WindowFit.*WindowManager*').
TEST(WindowFit, EveryNoticeStaysOnTheScreenUnderAWindowManager) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    if (!managed || QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(managed) << "the window manager's run is not on X11";
        GTEST_SKIP() << "no window manager frames windows";
    }
    const test::ScreenSeams seams;
    LoginData login;
    login.setLoginId("yamada");
    NoticeData usage;
    usage.setType('1');
    usage.setArea("large");
    usage.setTitle("利用状況のご案内");
    usage.setCapacity("100GB");
    NoticeData share;
    share.setType('3');
    share.setArea("large");
    share.setTitle("2024年度 見積書一式");
    share.setShareName("山田");
    share.setShareStartDate("20240201093015");
    share.setShareEndDate("20240301093015");
    share.setShareCreateDate("20240131174501");
    NoticeData message;
    message.setType('2');
    message.setArea("small");
    message.setTitle("システムメンテナンスのお知らせ");
    using Show = std::function<std::shared_ptr<QVDWindowController>()>;
    const auto notice = [&](const NoticeData& shown) -> Show {
        return [&] {
            auto window = makeShared<QVDNoticeWindowController>();
            window->setNoticeData(&shown);
            window->setLoginData(&login);
            window->showSelf();
            return window;
        };
    };
    const std::pair<const char*, Show> notices[] = {
        {"usage notice", notice(usage)},
        {"share notice", notice(share)},
        {"message notice", notice(message)},
        {"sync-folder notice",
         [] {
             auto window = makeShared<QVDZARG0270WindowController>();
             window->showSelf();
             return window;
         }},
        {"CSV status notice",
         [] {
             auto window = makeShared<QVDZARG0280WindowController>();
             CsvSaveInfo info;
             info.saveFolderName = "//マイフォルダ/報告書";
             info.saveFileName = "自動削除設定状況_20240115.csv";
             window->setIfsaveInfo(info);
             window->makeComponent(0);
             window->showSelf();
             return window;
         }},
        {"backup completion",
         [] {
             auto window = makeShared<QVDErrorSkipDialogWindowController>();
             window->setMessage(QStringLiteral("バックアップが完了しました。"));
             window->setMessageAutoSize(true);
             window->topMost();
             window->showSelf();
             return window;
         }},
    };
    constexpr int kLogins = 5;
    std::ostringstream unfit;
    int shown = 0;
    int offScreen = 0;
    for (int round = 1; round <= kLogins; ++round) {
        for (const auto& [what, show] : notices) {
            const std::shared_ptr<QVDWindowController> controller = show();
            QVDWindow* window = controller->window();
            const QRect area = availableAreaOf(window);
            // Framed, and a moment later (every placement the frame set off
            // has run) where it stands.
            // Exposed once framed (without a frame where the manager draws
            // none).
            const auto framed = [&] {
                return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
            };
            const bool up = test::spinUntil(framed, 20000);
            QElapsedTimer settling;
            settling.start();
            test::spinUntil([&] { return settling.elapsed() > 300; }, 1000);
            const QRect frame = window->geometry().marginsAdded(frameMarginsOf(window));
            ++shown;
            if (!up || !area.contains(frame) || !area.contains(window->geometry())) {
                ++offScreen;
                unfit << "login " << round << ", " << what << (up ? "" : " (never framed)") << ": frame " << frame.x()
                      << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in " << area.width()
                      << "x" << area.height() << "\n";
            }
            controller->closeSelf();
        }
    }
    std::cout << "[ fit      ] " << shown << " notices in " << kLogins << " logins, " << offScreen
              << " off the screen\n";
    EXPECT_EQ(unfit.str(), "");
}

}  // namespace
}  // namespace tenmori
