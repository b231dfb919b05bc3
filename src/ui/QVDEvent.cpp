#include "ui/QVDEvent.h"

namespace tenmori {

bool isSenderUserInfo(const QVariant& userInfo) {
    return userInfo.typeId() == QMetaType::QString && userInfo.toString() == QStringLiteral("sender");
}

QVariant eventArgument(const QVariant& userInfo, QObject* sender) {
    if (isSenderUserInfo(userInfo)) {
        return sender != nullptr ? QVariant::fromValue<QObject*>(sender) : QVariant();
    }
    return userInfo;
}

void WindowEvent::set(std::shared_ptr<void> newTarget, EventHandler newHandler, QVariant newUserInfo) {
    release();
    // Only what is given is stored; a null target or handler leaves the event
    // registered but unable to fire.
    target = std::move(newTarget);
    handler = std::move(newHandler);
    userInfo = std::move(newUserInfo);
    ++serial;
}

void WindowEvent::release() {
    target.reset();
    handler = nullptr;
    userInfo = QVariant();
    ++serial;
}

void ControlEvent::set(QObject* newTarget, EventHandler newHandler, QVariant newUserInfo) {
    target = newTarget;
    handler = std::move(newHandler);
    userInfo = std::move(newUserInfo);
}

void ControlEvent::release() {
    target.clear();
    handler = nullptr;
    userInfo = QVariant();
}

void ControlEvent::fire(QObject* sender, bool senderRule) const {
    if (!armed()) {
        return;
    }
    // A copy: the handler may release or replace this event while it runs.
    const EventHandler run = handler;
    run(senderRule ? eventArgument(userInfo, sender) : userInfo);
}

}  // namespace tenmori
