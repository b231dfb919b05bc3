#pragma once

// A script of steps that a test runs from inside the modal runs of screens
// (each modal run holds up the test's own code until the screen closes).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace tenmori::test {

// Steps run from inside the modal runs of the screens: each waits until
// its condition holds, then acts (later, from the event loop, so that an
// act that opens a modal run of its own does not hold up the next step).
// A step that waits longer than the limit fails the script, which then
// closes every modal window left so that the test goes on.
class ScreenScript {
public:
    static constexpr int kStepLimitMs = 15000;

    ScreenScript& when(std::string name, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(name), std::move(ready), std::move(act)});
        return *this;
    }

    void start() {
        timer_ = new QTimer(qApp);
        timer_->setInterval(5);
        clock_.start();
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick(); });
        timer_->start();
    }

    ~ScreenScript() {
        if (timer_ != nullptr) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

    // Starts the script and runs `open`, which returns when the screens it
    // opened have ended their modal runs.
    void run(const std::function<void()>& open) {
        start();
        open();
        returned_ = true;
    }

    bool done() const { return next_ == steps_.size() && failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void tick() {
        if (!failure_.empty()) {
            // Close what is left, the innermost modal window first; a screen
            // that hid itself under its child is still in its modal run.
            closeOneModalWindow();
            return;
        }
        if (acting_) return;
        if (next_ >= steps_.size()) {
            // A screen still in its modal run long after the last step would
            // hold the test up for good.
            if (!returned_ && clock_.elapsed() > kStepLimitMs) failure_ = "a screen stayed open after the last step";
            return;
        }
        if (!steps_[next_].ready()) {
            if (clock_.elapsed() > kStepLimitMs) failure_ = "waited in vain: " + steps_[next_].name;
            return;
        }
        acting_ = true;
        const size_t index = next_;
        QTimer::singleShot(0, qApp, [this, index] {
            ++next_;
            acting_ = false;
            clock_.restart();
            steps_[index].act();
        });
    }

    static void closeOneModalWindow() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowModality() == Qt::ApplicationModal && !window->isHidden()) {
                window->close();
                return;
            }
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowModality() == Qt::ApplicationModal) {
                window->setWindowModality(Qt::NonModal);
                window->close();
                return;
            }
        }
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    bool acting_ = false;
    bool returned_ = false;
    std::string failure_;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
};

}  // namespace tenmori::test
