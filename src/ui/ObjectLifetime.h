#pragma once

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tenmori {

// Deleter for shared pointers to Qt objects (windows, controllers): the
// object goes through deleteLater, so it is destroyed on its own thread from
// its event loop, never inside one of its own calls or from a worker that
// happened to hold the last reference.
//
// Once the application object is gone (a worker's completion still queued
// when the client quits is destroyed with the application's event lists)
// no event loop will delete anything, and posting from there would wait on
// the lock the application holds while it clears those lists: the object is
// then kept, reachable, until the process ends.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object == nullptr) {
            return;
        }
        if (QCoreApplication::instance() == nullptr) {
            static std::mutex keptMutex;
            static auto* const keptUntilExit = new std::vector<QObject*>();
            const std::lock_guard lock(keptMutex);
            keptUntilExit->push_back(object);
            return;
        }
        object->deleteLater();
    }
};

// Makes a Qt object owned by shared pointers with the deleter above. Window
// controllers are made this way, so that openers, events and workers can
// keep them alive.
template <class T, class... Args>
std::shared_ptr<T> makeShared(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), DeleteLater{});
}

}  // namespace tenmori
