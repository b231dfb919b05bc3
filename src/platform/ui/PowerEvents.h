#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ScopedSeam.h"

namespace tenmori {

// Keeps the computer from going to sleep for as long as it lives.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
};

// The computer going to sleep and waking up. Handlers run on the GUI thread.
class PowerEvents {
public:
    virtual ~PowerEvents() = default;

    // The installed power events, else the real ones (LogindPowerEvents),
    // for the screens that hold the computer awake. GUI thread.
    static PowerEvents& current();
    // Installs `events` (null: the real ones again); returns the ones it
    // replaced (null for the real ones). Prefer ScopedPowerEvents.
    static PowerEvents* install(PowerEvents* events);

    // `willSleep` runs when the computer is about to sleep, `didWake` when it
    // has woken. Replaces earlier handlers; an empty function ignores that event.
    virtual void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) = 0;

    // Asks the system not to sleep while the returned inhibitor lives
    // (`why` is shown to the user by the system). Null when the system
    // offers no such lock.
    virtual std::unique_ptr<SleepInhibitor> inhibitSleep(const QString& why) {
        (void)why;
        return nullptr;
    }
};

using ScopedPowerEvents = ScopedSeam<PowerEvents>;

// logind's PrepareForSleep signal on the system bus (true before sleep,
// false after waking). Without a system bus or logind the client simply
// gets no sleep events.
class LogindPowerEvents final : public QObject, public PowerEvents {
    Q_OBJECT
public:
    explicit LogindPowerEvents(QObject* parent = nullptr);

    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) override;
    // logind's "sleep" inhibitor lock in block mode: held through the file
    // descriptor logind hands back, released when the inhibitor goes. The
    // request does not block the GUI thread; without a system bus nothing
    // is held.
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString& why) override;
    // Whether the signal is subscribed.
    bool isConnected() const { return connected_; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool connected_ = false;
    std::function<void()> willSleep_;
    std::function<void()> didWake_;
};

// For tests: the test says when the computer sleeps and wakes.
class FakePowerEvents final : public PowerEvents {
public:
    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) override {
        willSleep_ = std::move(willSleep);
        didWake_ = std::move(didWake);
        ++registrations;
    }
    void sleep() const {
        if (willSleep_) willSleep_();
    }
    void wake() const {
        if (didWake_) didWake_();
    }
    bool hasHandlers() const { return willSleep_ != nullptr || didWake_ != nullptr; }

    // Inhibitors handed out and not yet released, and the reasons of every
    // one asked for, in order.
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString& why) override {
        reasons.push_back(why);
        return std::make_unique<Inhibitor>(held_);
    }
    int heldInhibitors() const { return *held_; }

    int registrations = 0;
    std::vector<QString> reasons;

private:
    class Inhibitor final : public SleepInhibitor {
    public:
        explicit Inhibitor(std::shared_ptr<int> held) : held_(std::move(held)) { ++*held_; }
        ~Inhibitor() override { --*held_; }

    private:
        std::shared_ptr<int> held_;
    };
    std::shared_ptr<int> held_ = std::make_shared<int>(0);

    std::function<void()> willSleep_;
    std::function<void()> didWake_;
};

}  // namespace tenmori
