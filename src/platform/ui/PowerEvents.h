#pragma once

#include <QObject>
#include <functional>

namespace tenmori {

// The computer going to sleep and waking up. Handlers run on the GUI thread.
class PowerEvents {
public:
    virtual ~PowerEvents() = default;

    // `willSleep` runs when the computer is about to sleep, `didWake` when it
    // has woken. Replaces earlier handlers; an empty function ignores that event.
    virtual void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) = 0;
};

// logind's PrepareForSleep signal on the system bus (true before sleep,
// false after waking). Without a system bus or logind the client simply
// gets no sleep events.
class LogindPowerEvents final : public QObject, public PowerEvents {
    Q_OBJECT
public:
    explicit LogindPowerEvents(QObject* parent = nullptr);

    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) override;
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

    int registrations = 0;

private:
    std::function<void()> willSleep_;
    std::function<void()> didWake_;
};

}  // namespace tenmori
