#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ScopedSeam.h"

namespace tenmori {

// A timer made by a Clock. It is stopped when made; start() begins a new
// interval from now. It calls its tick function on the thread that made it
// (the GUI thread) and is gone with its owner.
class ClockTimer {
public:
    virtual ~ClockTimer();
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    // Takes effect at the next start.
    virtual void setInterval(int milliseconds) = 0;
    virtual bool isSingleShot() const = 0;
};

// The time of day and the timers of the screens. Screens take both from
// Clock::current(); tests install a RecordingClock and either call the
// screens' tick handlers directly or move the recorded time on.
class Clock {
public:
    virtual ~Clock();

    // The installed clock, else the real one (SystemClock). current() may be
    // called from any thread.
    static Clock& current();
    // Installs `clock` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedClock.
    static Clock* install(Clock* clock);

    // Local date and time now.
    virtual QDateTime now() const = 0;
    // A timer that calls `tick` every `milliseconds` once started, or once
    // when `singleShot`.
    virtual std::unique_ptr<ClockTimer> createTimer(int milliseconds, bool singleShot, std::function<void()> tick) = 0;
};

using ScopedClock = ScopedSeam<Clock>;

// The real clock: the system time and QTimer.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<ClockTimer> createTimer(int milliseconds, bool singleShot, std::function<void()> tick) override;
};

// The fake for tests: a time that only moves when told, and timers that
// only fire when the time moves past their due time or when fired by hand.
class RecordingClock : public Clock {
public:
    class Timer;

    // Starts at `start`; by default 2024-01-15 09:00:00 local time.
    explicit RecordingClock(QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    ~RecordingClock() override;

    QDateTime now() const override;
    std::unique_ptr<ClockTimer> createTimer(int milliseconds, bool singleShot, std::function<void()> tick) override;

    // Sets the time; timers do not fire.
    void setNow(const QDateTime& time);
    // Moves the time on by `milliseconds`, firing the started timers as they
    // come due, in time order (a repeating timer as often as it comes due).
    void advance(qint64 milliseconds);

    // Every timer made and not yet destroyed, in the order they were made.
    std::vector<Timer*> timers() const;
    // How many timers were made in all.
    int createdCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A timer of the recording clock.
class RecordingClock::Timer : public ClockTimer {
public:
    ~Timer() override;
    void start() override;
    void stop() override;
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }
    void setInterval(int milliseconds) override { interval_ = milliseconds; }
    bool isSingleShot() const override { return singleShot_; }

    // Runs the tick function now, as if the timer had come due (a
    // single-shot timer stops first). Does nothing while stopped.
    void fire();
    // How many times start() was called.
    int startCount() const { return startCount_; }
    // Time on the recording clock, in ms since it was made, when it is due.
    qint64 dueAt() const { return dueAt_; }

private:
    friend class RecordingClock;
    Timer(std::shared_ptr<RecordingClock::State> state, int milliseconds, bool singleShot, std::function<void()> tick);

    std::shared_ptr<RecordingClock::State> state_;
    int interval_;
    bool singleShot_;
    std::function<void()> tick_;
    bool active_ = false;
    int startCount_ = 0;
    qint64 dueAt_ = 0;
};

}  // namespace tenmori
