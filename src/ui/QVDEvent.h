#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

namespace tenmori {

// The handler of an event: it gets one argument, the registered user info
// (or the object that stands in for the text "sender", where a class says so).
using EventHandler = std::function<void(const QVariant&)>;

// True when a user info is the text "sender".
bool isSenderUserInfo(const QVariant& userInfo);

// The argument a handler gets: `sender` when the user info is the text
// "sender", else the user info unchanged.
QVariant eventArgument(const QVariant& userInfo, QObject* sender);

// The object a handler got as its argument (null when it is none).
template <class T>
T* eventObject(const QVariant& argument) {
    return qobject_cast<T*>(argument.value<QObject*>());
}

// An event of a window controller: the target is kept alive (shared
// ownership) until the event is released, like the opener a child window
// reports to. It fires only when target and handler are both set.
struct WindowEvent {
    std::shared_ptr<void> target;
    EventHandler handler;
    QVariant userInfo;
    // Changes with every registration and release, so that a firing can tell
    // whether a handler replaced or released the event.
    unsigned serial = 0;

    bool armed() const { return target != nullptr && handler != nullptr; }
    void set(std::shared_ptr<void> newTarget, EventHandler newHandler, QVariant newUserInfo);
    void release();
};

// An event of a control (a link, a label, an image view). The target is
// watched, not owned: controls live inside the windows of their targets, and
// an owning reference there would keep a window and its controller alive
// forever. It fires only while the target exists and a handler is set.
struct ControlEvent {
    QPointer<QObject> target;
    EventHandler handler;
    QVariant userInfo;

    bool armed() const { return !target.isNull() && handler != nullptr; }
    void set(QObject* newTarget, EventHandler newHandler, QVariant newUserInfo);
    void release();
    // Runs the handler with the user info, or with `sender` in place of the
    // text "sender" when `senderRule` is set. Nothing when not armed.
    void fire(QObject* sender, bool senderRule) const;
};

}  // namespace tenmori
