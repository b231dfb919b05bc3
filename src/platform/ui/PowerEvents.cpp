#include "platform/ui/PowerEvents.h"

#include <QDBusConnection>

#include "core/Log.h"

namespace tenmori {

namespace {
constexpr const char kLogindService[] = "org.freedesktop.login1";
constexpr const char kLogindPath[] = "/org/freedesktop/login1";
constexpr const char kLogindManager[] = "org.freedesktop.login1.Manager";
constexpr const char kPrepareForSleep[] = "PrepareForSleep";
}  // namespace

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

}  // namespace tenmori
