#pragma once

#include <QImage>
#include <functional>

#include "mynumber/MyNumberAttachments.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/employees/LinkComeback.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

namespace mynumber {
// Hands a viewer (image viewer, paged preview or file detail) what it shows.
void handTargetToViewer(QVDExWindowController& viewer, const PreviewTarget& target, const QPixmap& picture);
}  // namespace mynumber

// What a read-only family block asks of its screen: the previews of its
// slots and rows.
class QVDFamilyInputViewDelegate : public QVDZARP0060ImagesViewDelegate, public QVDZARP0060RelationFileViewDelegate {};

// The base of the read-only record screens (the edit and the delete
// confirmation): the previews their slots and rows open, modally, at most
// one of a kind; a related-file link comes back a second after its viewer;
// a viewer that ended the session closes the screen with it.
class QVDMyNumberPreviewHost : public QVDMyNumberWindowController, public QVDFamilyInputViewDelegate {
    Q_OBJECT
public:
    explicit QVDMyNumberPreviewHost(QObject* parent = nullptr);
    ~QVDMyNumberPreviewHost() override;

    // Slots: the picture with file server "my" and move type "0"; rows: no
    // picture, no server, the preview mode as type and move type "1".
    void openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                           const QString& filepath, const QVariantMap& fileInfo, const QString& moveType) override;
    void setLinkEnable(QVDLink* link) override { saveFBLink.save(link); }
    void openRelationPreview(const QString& fileType, const QString& filepath, const QVariantMap& fileInfo) override;
    // Read-only slots download nothing on request.
    void asyncDownloadMyNumberFile(const QString&, QVDZARP0060ImagesView*, int) override {}

    QVDExWindowController* previewWindow() const;
    const mynumber::LinkComeback& linkComeback() const { return saveFBLink; }

protected:
    // A completion screen made directly (it has no place in the screen
    // table), opened as makeChild and showChild would.
    template <class Screen>
    void openCompletion(ScreenSlot& slot, std::function<void()> closed) {
        if (slot != nullptr) return;
        auto child = makeShared<Screen>();
        openMadeChild(child, slot, std::move(closed));
    }
    void openMadeChild(const ScreenSlot& child, ScreenSlot& slot, std::function<void()> closed);

    mynumber::LinkComeback saveFBLink;

private:
    void openViewer(MyNumberScreen screen, ScreenSlot& slot, const mynumber::PreviewTarget& target,
                    const QPixmap& picture);
    void closedPreviewWindow(ScreenSlot& slot, bool reenableLink);

    ScreenSlot m_p_cZARP0280Window;
    ScreenSlot m_p_cZARP0290Window;
    ScreenSlot m_p_cZARP0300Window;
};

}  // namespace tenmori
