#pragma once

// What the auto-delete tests share: a whole client logged in to the
// stand-in's sample account, the auto-delete screens the executable
// registers (noted as they are made), a recording mail-notice screen, and a
// driver that answers the modal screens of a chain in turn.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "autodelete/AutoDeleteScreens.h"
#include "browser/BrowsingFixture.h"
#include "browser/ChildScreenFactories.h"
#include "common/EventWait.h"
#include "fakeservice/FakeService.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {

// The rule setting and the rules of chosen items.
inline const std::string kSetPath = "/service/qvd/auto_delete";
inline const std::string kDetailPath = "/service/qvd/auto_delete/file";

// The screens of the chain by form id, as the browser makes them.
class AutoDeleteScreensSeen {
public:
    AutoDeleteScreensSeen() {
        registerAutoDeleteBrowserScreens(ChildScreenFactories::shared());
        for (int form : {87, 88, 89, 90}) {
            ChildScreenFactory factory = *ChildScreenFactories::shared().find(form);
            factory.make = [this, form, make = factory.make] {
                auto screen = make();
                made[form] = screen;
                ++madeCount[form];
                return screen;
            };
            ChildScreenFactories::shared().set(form, factory);
        }
        autoDeleteScreens() = FormFactories();
        autoDeleteScreens().set(autodelete::kFormMailNotice, [this] {
            auto screen = makeShared<RecordingChild>(autodelete::kFormMailNotice, 0, &noticeLog);
            notice = screen;
            return screen;
        });
    }
    ~AutoDeleteScreensSeen() { autoDeleteScreens() = FormFactories(); }
    AutoDeleteScreensSeen(const AutoDeleteScreensSeen&) = delete;
    AutoDeleteScreensSeen& operator=(const AutoDeleteScreensSeen&) = delete;

    template <class Screen>
    std::shared_ptr<Screen> screen(int form) const {
        auto it = made.find(form);
        return it == made.end() ? nullptr : std::dynamic_pointer_cast<Screen>(it->second.lock());
    }

    std::map<int, std::weak_ptr<QVDExWindowController>> made;
    std::map<int, int> madeCount;
    ScreenLog noticeLog;
    std::weak_ptr<RecordingChild> notice;
};

// Answers the modal screens of a chain in turn: each step waits until a
// screen of its form, not handled before, is the application's modal window,
// then acts on it (an action may open further modal windows; their steps
// follow).
class ChainDriver {
public:
    using Action = std::function<void(QVDExWindowController&)>;
    using Step = std::pair<int, Action>;

    explicit ChainDriver(AutoDeleteScreensSeen& seen) : seen_(seen) {}

    // Starts the chain with `start` and waits until every step has run and
    // no screen of the chain is open; whether that happened in time.
    bool run(std::vector<Step> steps, const std::function<void()>& start, int limitMs = 20000) {
        steps_ = std::move(steps);
        next_ = 0;
        handled_.clear();
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
        // A chain that stalls (a step failed) is closed, so that the modal
        // runs end and the test goes on to report it.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { closeAll(); });
        watchdog.start(limitMs);
        start();
        const bool finished = spinUntil(
            [this] {
                if (next_ < steps_.size() || running_ > 0) return false;
                for (const auto& [form, made] : seen_.made) {
                    const auto screen = made.lock();
                    if (screen != nullptr && !screen->isClosed()) return false;
                }
                return true;
            },
            limitMs);
        timer.stop();
        return finished;
    }
    size_t stepsStarted() const { return next_; }

    void closeAll() {
        if (const auto notice = seen_.notice.lock(); notice != nullptr && !notice->isClosed()) notice->closeSelf();
        for (const auto& [form, made] : seen_.made) {
            const auto screen = made.lock();
            if (screen != nullptr && !screen->isClosed()) screen->closeSelf(true, 0);
        }
    }

private:
    void poll() {
        if (next_ >= steps_.size()) return;
        const auto& [form, action] = steps_[next_];
        std::shared_ptr<QVDExWindowController> screen;
        if (form == autodelete::kFormMailNotice) {
            screen = seen_.notice.lock();
        } else if (auto it = seen_.made.find(form); it != seen_.made.end()) {
            screen = it->second.lock();
        }
        if (screen == nullptr || handled_.count(screen) != 0 || !screen->isWindowLoaded()) return;
        QWidget* window = screen->window();
        if (!window->isVisible() || QApplication::activeModalWidget() != window) return;
        handled_.insert(screen);
        ++next_;
        ++running_;
        // The action runs from a timer of its own, outside this timer's
        // slot: a timer does not fire again while its slot runs, and the
        // action may open a modal window whose step this timer must find. (A
        // queued call would not do: the workers' completions, posted while
        // it runs, would wait for it.)
        QTimer::singleShot(1, qApp, [this, screen, action = action] {
            action(*screen);
            --running_;
        });
    }

    AutoDeleteScreensSeen& seen_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int running_ = 0;
    // The screens answered, by owner: a weak reference keeps its control
    // block, so a screen made after one was freed is never taken for it
    // (an address can be reused, the block cannot while it is held).
    std::set<std::weak_ptr<QVDExWindowController>, std::owner_less<>> handled_;
};

class AutoDeleteFixture : public BrowsingFixture {
protected:
    // The stand-in counts deletion dates and days left from the day the
    // client's test clock shows (RecordingClock's start).
    static constexpr const char* kToday = "2024/01/15";

    void SetUp() override {
        BrowsingFixture::SetUp();
        svc().withState([](fake::ServiceState& s) {
            s.autoDelete.today = kToday;
            return 0;
        });
    }
    void TearDown() override {
        svc().clearFaults();
        BrowsingFixture::TearDown();
    }

    // The raw bodies of the requests of that method and path, in order.
    static std::vector<std::string> bodiesOf(const std::string& method, const std::string& path) {
        std::vector<std::string> bodies;
        for (const auto& request : svc().requests()) {
            if (request.method == method && request.path == path) bodies.push_back(request.body);
        }
        return bodies;
    }
    static int countOf(const std::string& method, const std::string& path) {
        return static_cast<int>(bodiesOf(method, path).size());
    }

    // A 409 answer with the service's error code for the next `count`
    // requests to the path.
    static void refuse(const std::string& path, int errorCode, int count = 1) {
        fake::Fault fault;
        fault.status = 409;
        fault.errorCode = errorCode;
        svc().injectFault(path, count, fault);
    }

    // Selects the rows of these names in the browser's list.
    static void selectRows(TestBrowserWindow* browser, const std::vector<std::string>& names) {
        std::vector<int> rows;
        for (const std::string& name : names) {
            const int row = rowOf(browser, name);
            ASSERT_GE(row, 0) << name;
            rows.push_back(row);
        }
        browser->views.arrayController->setSelectionIndexes(rows);
    }

    // Opens the auto-delete settings of the selected rows as the context
    // menu's entry does.
    static std::function<void()> fromContextMenu(TestBrowserWindow* browser) {
        return [browser] { browser->autoDeleteFolderPath(browser->views.arrayController); };
    }
};

}  // namespace tenmori::test
