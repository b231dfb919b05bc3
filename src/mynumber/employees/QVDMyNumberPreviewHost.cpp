/*
 * Opens the viewer that fits a slot's picture or a related file and tidies up when it closes. A
 * request from a slot or row ends in openPreviewWindow, where the move type and file type decide
 * the kind; openViewer creates the child, fills it and shows it modally. closedPreviewWindow then
 * frees the slot and brings the clicked link back. openMadeChild wires up a child that the caller
 * has already built.
 */
#include "mynumber/employees/QVDMyNumberPreviewHost.h"

#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/QVDZARP0280WindowController.h"
#include "ui/QVDLink.h"

namespace tenmori {

void mynumber::handTargetToViewer(QVDExWindowController& viewer, const PreviewTarget& target, const QPixmap& picture) {
    // The viewer's class decides which setters run; a viewer of none of the three classes is left
    // as it is.
    if (auto* image = dynamic_cast<QVDZARP0280WindowController*>(&viewer)) {
        image->setClientImage(picture);
        image->setFileId(target.fileId);
        image->setFileServer(target.fileServer);
    } else if (auto* paged = dynamic_cast<MyNumberPagedPreview*>(&viewer)) {
        paged->setFileId(target.fileId, target.fileName, target.fileServer);
    } else if (auto* detail = dynamic_cast<MyNumberFileDetail*>(&viewer)) {
        detail->setShowFileId(target.fileId);
        detail->setShowFileName(target.fileName);
        detail->setSecuritySpace(target.securitySpace);
    }
}

QVDMyNumberPreviewHost::QVDMyNumberPreviewHost(QObject* parent) : QVDMyNumberWindowController(parent) {}

QVDMyNumberPreviewHost::~QVDMyNumberPreviewHost() = default;

QVDExWindowController* QVDMyNumberPreviewHost::previewWindow() const {
    // The first open viewer in this order is returned, null when none is.
    for (const ScreenSlot* slot : {&m_p_cZARP0280Window, &m_p_cZARP0290Window, &m_p_cZARP0300Window}) {
        if (*slot != nullptr) return slot->get();
    }
    return nullptr;
}

void QVDMyNumberPreviewHost::openRelationPreview(const QString& fileType, const QString& filepath,
                                                 const QVariantMap& fileInfo) {
    openPreviewWindow(QPixmap(), QString(), fileType, filepath, fileInfo, QStringLiteral("1"));
}

void QVDMyNumberPreviewHost::openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                                               const QString& filepath, const QVariantMap& fileInfo,
                                               const QString& moveType) {
    const mynumber::PreviewTarget target = mynumber::rowPreviewTarget(
        fileType, moveType, fileInfo.value(QStringLiteral("fileID")).toString(), filepath, fileServer);
    switch (target.kind) {
        case mynumber::PreviewKind::ImageViewer:
            openViewer(MyNumberScreen::ZARP0280, m_p_cZARP0280Window, target, image);
            break;
        case mynumber::PreviewKind::PagedPreview:
            openViewer(MyNumberScreen::ZARP0290, m_p_cZARP0290Window, target, QPixmap());
            break;
        case mynumber::PreviewKind::FileDetail:
            openViewer(MyNumberScreen::ZARP0300, m_p_cZARP0300Window, target, QPixmap());
            break;
        case mynumber::PreviewKind::None:
            // Nothing opens: a link clicked for it comes back at once.
            saveFBLink.now();
            break;
    }
}

void QVDMyNumberPreviewHost::openViewer(MyNumberScreen screen, ScreenSlot& slot, const mynumber::PreviewTarget& target,
                                        const QPixmap& picture) {
    const bool links = screen != MyNumberScreen::ZARP0280;
    ScreenSlot* kept = &slot;
    // The callback holds the address of the slot member, so the slot has to be one of this
    // object's own fields and not a local.
    auto child = makeChild(screen, slot, [this, kept, links] { closedPreviewWindow(*kept, links); });
    if (child == nullptr) {
        // No viewer means no close callback, so the link has to come back here.
        if (links) saveFBLink.now();
        return;
    }
    // A viewer takes no position from this screen.
    child->setLocation(QPointF());
    mynumber::handTargetToViewer(*child, target, picture);
    setVisibleWindowController(child.get());
    child->showModal();
}

void QVDMyNumberPreviewHost::closedPreviewWindow(ScreenSlot& slot, bool reenableLink) {
    // The viewer is moved to a local so that it lives to the end of this function while its slot
    // is already free.
    ScreenSlot child = std::move(slot);
    slot.reset();
    // Done before the early return, so the link comes back even when the slot was empty or this
    // screen has closed.
    if (reenableLink) saveFBLink.later();
    if (child == nullptr || isClosed()) return;
    child->releaseClosedEvent();
    // Cleared only if it still names this viewer, so a window made visible since then stays
    // registered.
    if (visibleWindowController() == child.get()) setVisibleWindowController(nullptr);
    // The session ended in the viewer: the whole chain closes.
    if (child->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

void QVDMyNumberPreviewHost::openMadeChild(const ScreenSlot& child, ScreenSlot& slot, std::function<void()> closed) {
    child->setClosedEvent(shared_from_this(), [handler = std::move(closed)](const QVariant&) { handler(); });
    setSettingsToWindowController(child.get());
    child->setLocation(getLocation());
    slot = child;
    showChild(*child);
}

}  // namespace tenmori
