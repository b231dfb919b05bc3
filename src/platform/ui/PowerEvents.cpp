/*
 * Passes logind's sleep signal on to two handlers and asks logind for locks that hold sleep off.
 * The signal is subscribed once, in the constructor; setHandlers may come later, and until then
 * the events are dropped. The lock side is asynchronous: inhibitSleep returns without waiting, and
 * the inhibitor and the pending answer share one InhibitLock, so either may finish first.
 */
#include "platform/ui/PowerEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <atomic>

#include "core/Log.h"

namespace tenmori {

namespace {
constexpr const char kLogindService[] = "org.freedesktop.login1";
constexpr const char kLogindPath[] = "/org/freedesktop/login1";
constexpr const char kLogindManager[] = "org.freedesktop.login1.Manager";
constexpr const char kPrepareForSleep[] = "PrepareForSleep";
constexpr const char kInhibit[] = "Inhibit";
// Who holds the lock, as the system lists it.
constexpr const char kInhibitorWho[] = "Tenmori";

std::atomic<PowerEvents*> installedPowerEvents{nullptr};

// The lock logind handed back: held while its descriptor is open. The
// answer may come after the inhibitor was released; it is then let go at once.
struct InhibitLock {
    QDBusUnixFileDescriptor descriptor;
    bool released = false;
};

class LogindSleepInhibitor final : public SleepInhibitor {
public:
    explicit LogindSleepInhibitor(std::shared_ptr<InhibitLock> lock) : lock_(std::move(lock)) {}
    ~LogindSleepInhibitor() override {
        // The flag is for an answer still on its way, whose descriptor is then not stored; the
        // next line drops one that has already come.
        lock_->released = true;
        lock_->descriptor = QDBusUnixFileDescriptor();
    }

private:
    std::shared_ptr<InhibitLock> lock_;
};

}  // namespace

PowerEvents& PowerEvents::current() {
    PowerEvents* installed = installedPowerEvents.load();
    if (installed != nullptr) return *installed;
    static LogindPowerEvents real;
    return real;
}

// Swaps and hands back the previous pointer in one step; ScopedSeam keeps it to restore. With
// nothing installed and scopes A and B nested, ending B puts A back and ending A puts null back.
PowerEvents* PowerEvents::install(PowerEvents* events) { return installedPowerEvents.exchange(events); }

LogindPowerEvents::LogindPowerEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        connected_ =
            bus.connect(QLatin1String(kLogindService), QLatin1String(kLogindPath), QLatin1String(kLogindManager),
                        QLatin1String(kPrepareForSleep), this, SLOT(prepareForSleep(bool)));
    }
    if (!connected_) writeInfoLog(__FILE__, __func__, __LINE__, "no sleep notifications (system bus unavailable)");
}

void LogindPowerEvents::setHandlers(std::function<void()> willSleep, std::function<void()> didWake) {
    willSleep_ = std::move(willSleep);
    didWake_ = std::move(didWake);
}

void LogindPowerEvents::prepareForSleep(bool sleeping) {
    const std::function<void()>& handler = sleeping ? willSleep_ : didWake_;
    if (handler) handler();
}

std::unique_ptr<SleepInhibitor> LogindPowerEvents::inhibitSleep(const QString& why) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kLogindService), QLatin1String(kLogindPath),
                                                       QLatin1String(kLogindManager), QLatin1String(kInhibit));
    // Inhibit takes these four strings in this order: what to hold off, who asks, why, and the
    // mode.
    call << QStringLiteral("sleep") << QString::fromUtf8(kInhibitorWho) << why << QStringLiteral("block");
    auto lock = std::make_shared<InhibitLock>();
    // A child of this object, so a watcher still waiting is deleted with it and its handler does
    // not run.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [lock](QDBusPendingCallWatcher* answered) {
        // Deleted later, since the watcher is still emitting this signal.
        answered->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answered;
        if (reply.isError()) {
            writeInfoLog(__FILE__, __func__, __LINE__, "no sleep inhibitor (logind refused or is missing)");
            return;
        }
        // When the inhibitor went first, the descriptor is not kept and closes with the reply once
        // the watcher is gone.
        if (!lock->released) lock->descriptor = reply.value();
    });
    return std::make_unique<LogindSleepInhibitor>(lock);
}

}  // namespace tenmori
