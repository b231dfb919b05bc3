#pragma once

#include <QObject>
#include <memory>
#include <utility>

namespace tenmori {

// Deleter for shared pointers to Qt objects (windows, controllers): the
// object goes through deleteLater, so it is destroyed on its own thread from
// its event loop, never inside one of its own calls or from a worker that
// happened to hold the last reference.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object != nullptr) {
            object->deleteLater();
        }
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
