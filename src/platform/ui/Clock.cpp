/*
 * Supplies the time and the timers through a replaceable Clock: current() returns the installed
 * one or a SystemClock built on Qt. RecordingClock replaces real time with a count of elapsed
 * milliseconds that it shares with its timers. Starting a timer sets a due time on that count, and
 * advance() moves the count from one due time to the next, firing as it goes.
 */
#include "platform/ui/Clock.h"

#include <QTimer>
#include <algorithm>
#include <atomic>

namespace tenmori {

namespace {

// Not owned: whoever installs a clock keeps it alive until another one has replaced it.
std::atomic<Clock*> installedClock{nullptr};

class SystemTimer : public ClockTimer {
public:
    SystemTimer(int milliseconds, bool singleShot, std::function<void()> tick) : tick_(std::move(tick)) {
        timer_.setInterval(milliseconds);
        timer_.setSingleShot(singleShot);
        // The connection ends with timer_, its sender, so the captured this is not used by a
        // timeout after destruction.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_) {
                tick_();
            }
        });
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }
    void setInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    bool isSingleShot() const override { return timer_.isSingleShot(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace

ClockTimer::~ClockTimer() = default;
Clock::~Clock() = default;

Clock& Clock::current() {
    Clock* installed = installedClock.load();
    if (installed != nullptr) {
        return *installed;
    }
    static SystemClock real;
    return real;
}

Clock* Clock::install(Clock* clock) { return installedClock.exchange(clock); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::unique_ptr<ClockTimer> SystemClock::createTimer(int milliseconds, bool singleShot, std::function<void()> tick) {
    return std::make_unique<SystemTimer>(milliseconds, singleShot, std::move(tick));
}

// ---- RecordingClock ---------------------------------------------------------

// Shared by the clock and its timers, so either may go first.
struct RecordingClock::State {
    // The time now is start plus elapsed milliseconds. The timers are plain pointers owned by
    // their creators; each one removes itself when destroyed.
    QDateTime start;
    qint64 elapsed = 0;
    std::vector<RecordingClock::Timer*> timers;
    int created = 0;
};

RecordingClock::RecordingClock(QDateTime start) : state_(std::make_shared<State>()) { state_->start = start; }

RecordingClock::~RecordingClock() = default;

QDateTime RecordingClock::now() const { return state_->start.addMSecs(state_->elapsed); }

void RecordingClock::setNow(const QDateTime& time) {
    // Due times keep their distance from the time now.
    for (Timer* timer : state_->timers) {
        // With 500 ms elapsed, a timer due at 800 becomes due at 300 once elapsed is back at 0, so
        // 300 ms remain either way.
        timer->dueAt_ -= state_->elapsed;
    }
    state_->start = time;
    state_->elapsed = 0;
}

std::unique_ptr<ClockTimer> RecordingClock::createTimer(int milliseconds, bool singleShot, std::function<void()> tick) {
    // The constructor is private to Timer and its friend RecordingClock, so std::make_unique could
    // not call it.
    std::unique_ptr<Timer> timer(new Timer(state_, milliseconds, singleShot, std::move(tick)));
    state_->timers.push_back(timer.get());
    ++state_->created;
    return timer;
}

std::vector<RecordingClock::Timer*> RecordingClock::timers() const { return state_->timers; }

int RecordingClock::createdCount() const { return state_->created; }

// A repeating 100 ms timer started at 0 fires at 100 and 200 during advance(250), and the clock
// ends at 250. A negative step counts as 0. The list is searched afresh after each firing because
// a tick may make, stop or destroy timers.
void RecordingClock::advance(qint64 milliseconds) {
    const qint64 target = state_->elapsed + std::max<qint64>(0, milliseconds);
    for (;;) {
        // The started timer that comes due first (the earliest made on a tie).
        Timer* next = nullptr;
        for (Timer* timer : state_->timers) {
            if (timer->active_ && timer->dueAt_ <= target && (next == nullptr || timer->dueAt_ < next->dueAt_)) {
                next = timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        // The time moves before the tick runs, so now() and start() inside the tick count from the
        // due time.
        state_->elapsed = std::max(state_->elapsed, next->dueAt_);
        next->fire();
    }
    state_->elapsed = target;
}

RecordingClock::Timer::Timer(std::shared_ptr<RecordingClock::State> state, int milliseconds, bool singleShot,
                             std::function<void()> tick)
    : state_(std::move(state)), interval_(milliseconds), singleShot_(singleShot), tick_(std::move(tick)) {}

RecordingClock::Timer::~Timer() {
    auto& timers = state_->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void RecordingClock::Timer::start() {
    active_ = true;
    ++startCount_;
    // Starting again replaces the earlier due time. At least 1 ms is added, so a timer with
    // interval 0 is due at the next millisecond.
    dueAt_ = state_->elapsed + std::max(1, interval_);
}

void RecordingClock::Timer::stop() { active_ = false; }

void RecordingClock::Timer::fire() {
    if (!active_) {
        return;
    }
    // The state is settled before the tick, so a start() or stop() made by the tick is not
    // overwritten afterwards.
    if (singleShot_) {
        active_ = false;
    } else {
        // A zero interval still moves on, so advance() always ends.
        dueAt_ = state_->elapsed + std::max(1, interval_);
    }
    // The tick may destroy this timer: nothing is touched after it.
    if (tick_) {
        // The copy keeps the function alive while it runs, even if the tick destroys the timer and
        // tick_ with it.
        const std::function<void()> tick = tick_;
        tick();
    }
}

}  // namespace tenmori
