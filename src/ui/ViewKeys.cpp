/*
 * Sorts a key press into the few keys the views report, testing the key alone first and the
 * modifiers after.
 */
#include "ui/ViewKeys.h"

#include <QKeyEvent>

namespace tenmori {

ViewKey viewKeyOf(const QKeyEvent* event) {
    if (event == nullptr) return ViewKey::None;
    // Must precede the modifier test, which would turn a bare F5 into None.
    if (event->key() == Qt::Key_F5) return ViewKey::F5;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::ShiftModifier) ||
        modifiers.testFlag(Qt::AltModifier)) {
        return ViewKey::None;
    }
    // Qt gives a and A the same key code, so only the Shift test above tells them apart.
    switch (event->key()) {
        case Qt::Key_A:
            return ViewKey::CommandA;
        case Qt::Key_C:
            return ViewKey::CommandC;
        case Qt::Key_V:
            return ViewKey::CommandV;
        case Qt::Key_X:
            return ViewKey::CommandX;
        default:
            return ViewKey::None;
    }
}

}  // namespace tenmori
