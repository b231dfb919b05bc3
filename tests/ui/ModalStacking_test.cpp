// A modal question stays above every window the client shows while it is
// up: a notice, a run's completion dialog or a browser window that comes up
// meanwhile goes below it, and a notice that keeps itself above other
// windows gives that up until the question is answered. Under the offscreen
// platform the tests check what the client controls (which window is
// active, which one keeps itself on top); under a window manager
// (scripts/with-window-manager <ui tests> --gtest_filter='ModalStacking.*')
// also the stacking order the window manager reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "ModalDriver.h"
#include "UiTestSupport.h"
#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "platform/ui/Prompter.h"
#include "ui/ModalStacking.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

constexpr int kSettleMs = 10000;

// A window that comes up by itself while the question is up.
struct LateWindow {
    std::shared_ptr<TestScreen> screen;  // a window of the framework
    std::unique_ptr<QWidget> plain;      // one of its own (as the web browser's)

    QWidget* widget() const { return screen != nullptr ? static_cast<QWidget*>(screen->window()) : plain.get(); }
    void close() {
        if (screen != nullptr) screen->closeSelf();
        if (plain != nullptr) plain->close();
    }
};

enum class Late { Notice, Screen, PlainWindow };

LateWindow makeLate(Late kind) {
    LateWindow late;
    if (kind == Late::PlainWindow) {
        late.plain = std::make_unique<QWidget>();
        late.plain->resize(400, 300);
        return late;
    }
    late.screen = makeShared<TestScreen>();
    // A notice keeps itself above the client's other windows.
    if (kind == Late::Notice) late.screen->topMost();
    return late;
}

void showLate(LateWindow& late) {
    // As the client shows it: up, raised and activated.
    if (late.screen != nullptr) {
        late.screen->showSelf();
        return;
    }
    late.plain->show();
    late.plain->raise();
    late.plain->activateWindow();
}

bool keepsOnTop(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           (handle == nullptr || handle->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// Whether `modal` is up as it should be: active, and above `late` where a
// window manager tells the order.
bool modalOnTop(QWidget* modal, const QWidget* late) {
    if (QApplication::activeWindow() != modal) return false;
    return !underWindowManager() || standsAbove(modal, late);
}

// The question: the real prompter's box, or a screen run modally.
enum class Question { PrompterBox, ModalScreen };

// Asks the question; `whileUp` runs while it is up and is handed the
// question's window; the question is then answered.
void ask(Question question, const std::function<void(QWidget*)>& whileUp) {
    answerNextModal([&](QWidget* modal) {
        whileUp(modal);
        // Answered "no" (or closed).
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::NoRole) button->click();
            }
        } else {
            modal->close();
        }
    });
    if (question == Question::PrompterBox) {
        EXPECT_FALSE(QVDCommon::displayWarningConfirm(QStringLiteral("設定しますがよろしいでしょうか？")));
        return;
    }
    auto screen = makeShared<TestScreen>();
    screen->showModal();
}

TEST(ModalStacking, AWindowThatComesUpWhileAQuestionIsUpGoesBelowIt) {
    ASSERT_NE(dynamic_cast<SystemPrompter*>(&Prompter::current()), nullptr);
    const struct {
        const char* what;
        Question question;
        Late late;
    } rows[] = {
        {"a notice over the prompter's question", Question::PrompterBox, Late::Notice},
        {"a screen over the prompter's question", Question::PrompterBox, Late::Screen},
        {"a window of its own over the prompter's question", Question::PrompterBox, Late::PlainWindow},
        {"a notice over a screen run modally", Question::ModalScreen, Late::Notice},
        {"a window of its own over a screen run modally", Question::ModalScreen, Late::PlainWindow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LateWindow late = makeLate(row.late);
        const bool notice = row.late == Late::Notice;
        bool checked = false;
        ask(row.question, [&](QWidget* modal) {
            showLate(late);
            QWidget* window = late.widget();
            EXPECT_TRUE(spinUntil([&] { return modalOnTop(modal, window); }, kSettleMs))
                << "active: "
                << (QApplication::activeWindow() == modal    ? "the question"
                    : QApplication::activeWindow() == window ? "the late window"
                                                             : "another")
                << ", the question above: " << (underWindowManager() && standsAbove(modal, window));
            EXPECT_TRUE(window->isVisible());
            EXPECT_FALSE(keepsOnTop(window));
            EXPECT_EQ(isKeptBelowModalWindows(window), notice);
            checked = true;
        });
        EXPECT_TRUE(checked);
        // Answered: the notice keeps itself on top again.
        settleEvents();
        EXPECT_EQ(keepsOnTop(late.widget()), notice);
        EXPECT_FALSE(isKeptBelowModalWindows(late.widget()));
        late.close();
        flushDeletes();
    }
}

TEST(ModalStacking, AQuestionComingUpWhileANoticeKeepsItselfOnTopStaysAboveIt) {
    ASSERT_NE(dynamic_cast<SystemPrompter*>(&Prompter::current()), nullptr);
    for (const Question question : {Question::PrompterBox, Question::ModalScreen}) {
        SCOPED_TRACE(question == Question::PrompterBox ? "the prompter's question" : "a screen run modally");
        LateWindow notice = makeLate(Late::Notice);
        showLate(notice);
        QWidget* window = notice.widget();
        ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == window; }, kSettleMs));
        ASSERT_TRUE(keepsOnTop(window));
        bool checked = false;
        ask(question, [&](QWidget* modal) {
            EXPECT_TRUE(spinUntil([&] { return modalOnTop(modal, window); }, kSettleMs));
            EXPECT_FALSE(keepsOnTop(window));
            // A click on the notice the question blocks brings the question back.
            window->activateWindow();
            EXPECT_TRUE(spinUntil([&] { return modalOnTop(modal, window); }, kSettleMs));
            checked = true;
        });
        EXPECT_TRUE(checked);
        settleEvents();
        EXPECT_TRUE(keepsOnTop(window));
        EXPECT_TRUE(window->isVisible());
        notice.close();
        flushDeletes();
    }
}

}  // namespace
