#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/WindowShowLog.h"

namespace tenmori::test {

// Answers the next modal window from inside its modal run: a timer, served
// by the event loop the modal run turns, waits until an application-modal
// window is shown and hands it to `answer`.
//
// No wait is unbounded, so a test fails instead of hanging: when no modal
// window comes within `timeoutMs`, the test fails, and a modal window that
// comes later during the same test is closed unanswered; a modal window
// still open `timeoutMs` after its answer (an answer that failed half-way)
// fails the test and is closed, at once after a fatal failure. The timer
// ends with the test that made it.
//
// Every window answered must have been application-modal from its first
// show on (WindowShowLog), not made so by hiding and showing it again.
//
// `notThis` is a modal window already open when the answer is armed (the
// one whose answer arms it): it is passed over, so the answer can be armed
// before the step that opens the next window, which a loaded machine may
// open before that step returns.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 30000,
                            QPointer<QWidget> notThis = nullptr) {
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    WindowShowLog::shared();
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    struct State {
        bool lateReported = false;
        bool answered = false;
        QPointer<QWidget> modal;
    };
    auto state = std::make_shared<State>();
    auto finish = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, timer, [=, answer = std::move(answer)] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            finish();
            return;
        }
        if (state->answered) {
            // The answer should have ended the modal run.
            QWidget* modal = state->modal.data();
            if (modal == nullptr || !modal->isVisible() || QApplication::activeModalWidget() != modal) {
                finish();
            } else if (clock->elapsed() > timeoutMs) {
                ADD_FAILURE() << "the modal window was still open " << timeoutMs << " ms after it was answered";
                finish();
                modal->close();
            }
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown = modal != nullptr && modal->isVisible() && modal != notThis.data();
        if (shown && state->lateReported) {
            // Too late to be answered: closed, so that the test goes on to its end.
            finish();
            modal->close();
            return;
        }
        if (shown) {
            // Quiet while the answer runs: it may turn the event loop itself.
            timer->stop();
            state->answered = true;
            state->modal = modal;
            const std::vector<std::string> shows = WindowShowLog::shared().of(modal);
            const auto firstShow =
                std::find_if(shows.begin(), shows.end(), [](const std::string& entry) { return entry != "hide"; });
            if (firstShow != shows.end()) {
                EXPECT_EQ(*firstShow, "modal show") << "a modal window was first shown without its modality";
            }
            answer(modal);
            if (::testing::Test::HasFatalFailure() && state->modal != nullptr && state->modal->isVisible()) {
                finish();
                state->modal->close();
                return;
            }
            clock->restart();
            timer->start();
            return;
        }
        if (!state->lateReported && clock->elapsed() > timeoutMs) {
            ADD_FAILURE() << "no modal window came within " << timeoutMs << " ms";
            state->lateReported = true;
        }
    });
    timer->start();
}

}  // namespace tenmori::test
