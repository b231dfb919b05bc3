/*
 * Takes a MyNumber screen's child windows from opening to closing, and turns certain error results
 * into closing. makeChild fills the caller's slot and showChild swaps the two windows. When the
 * child closes, takeClosedChild empties the slot again and actOnClosed either shows this screen or
 * closes it as well. A slot stays taken from makeChild until then, so a second child of that kind
 * is refused meanwhile.
 */
#include "mynumber/QVDMyNumberWindowController.h"

#include <utility>

#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDMyNumberWindowController::QVDMyNumberWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDMyNumberWindowController::~QVDMyNumberWindowController() = default;

void QVDMyNumberWindowController::setRequestId(const std::string& requestId, const std::string& employeeId) {
    m_sRequestId = requestId;
    m_sEmployeeId = employeeId;
}

void QVDMyNumberWindowController::windowWillClose() {
    // The child shown for this screen closes with it, forgotten first: its
    // closed handler would show this screen again.
    if (QVDWindowController* child = visibleWindowController(); child != nullptr && !child->isClosed()) {
        setVisibleWindowController(nullptr);
        child->releaseClosedEvent();
        child->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

bool QVDMyNumberWindowController::applyMyNumberErrorRule(int code) {
    if (applyErrorRule(this, code)) return true;
    if (code != kErrNoMyNumberAuthority) return false;
    closeSelf(true);
    return true;
}

std::shared_ptr<QVDExWindowController> QVDMyNumberWindowController::makeChild(MyNumberScreen screen, ScreenSlot& slot,
                                                                              std::function<void()> closed) {
    if (slot != nullptr) return nullptr;
    std::shared_ptr<QVDExWindowController> child = MyNumberScreenTable::shared().make(screen);
    if (child == nullptr) return nullptr;
    // Registered before the child can be shown, so that its closing always finds the handler.
    // shared_from_this needs this screen to be owned by a shared pointer already.
    child->setClosedEvent(shared_from_this(), [handler = std::move(closed)](const QVariant&) { handler(); });
    setSettingsToWindowController(child.get());
    child->setLocation(getLocation());
    slot = child;
    return child;
}

void QVDMyNumberWindowController::showChild(QVDExWindowController& child) {
    child.showSelf();
    setVisibleWindowController(&child);
    hideSelf();
}

QVDMyNumberWindowController::ScreenSlot QVDMyNumberWindowController::takeClosedChild(ScreenSlot& slot) {
    // Emptied before the checks, so the slot is free even when this screen has closed. The local
    // pointer keeps the child alive while childClosed reads its form id and parent-close flag.
    ScreenSlot child = std::move(slot);
    slot.reset();
    if (child == nullptr || isClosed()) return nullptr;
    child->releaseClosedEvent();
    if (visibleWindowController() == child.get()) setVisibleWindowController(nullptr);
    moveToLocation(child->getLocation());
    return child;
}

void QVDMyNumberWindowController::actOnClosed(const QVDExWindowController& child, ClosedReaction step) {
    if (step == ClosedReaction::CloseWithChild) {
        closeSelf(true, child.getOpenFormId());
    } else {
        showSelf();
    }
}

}  // namespace tenmori
