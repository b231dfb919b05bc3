/*
 * Runs one image slot as a two-state switch: in the display state a click asks the delegate for
 * the file, in the hide state it drops the picture. The owner answers by handing the bytes to
 * selectedImageFile and then calling setDispSwitch, which turns the switch and brings up the
 * preview button. The preview opens picture_, not what the well happens to show. The owner also
 * puts up and takes down the overlay around a download.
 */
#include "mynumber/employees/QVDZARP0060ImagesView.h"

#include <QImage>
#include <QLabel>
#include <string_view>

#include "mynumber/MyNumberAttachments.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"

namespace tenmori {

namespace {

constexpr int kSlotSwitchWidth = 110;
constexpr int kSlotButtonHeight = 26;

}  // namespace

QVDZARP0060ImagesView::QVDZARP0060ImagesView(QWidget* parent) : QWidget(parent) {
    resize(kWidth, kHeight);
    svTextFileName = new QVDLabel(this);
    svTextFileName->setTextFormat(Qt::PlainText);
    svTextFileName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    setWidgetFrame(svTextFileName, QRectF(0, kHeight - 22, kWidth, 20));
    imageViewWell = new QVDImageView(this);
    imageViewWell->setBordered(true);
    // In a height of 230 the buttons take 0 to 26, the well 36 to 204 and the title 208 to 228, so
    // a change to one constant must keep the three apart.
    setWidgetFrame(imageViewWell, QRectF(0, kSlotButtonHeight + 10, kWidth, kHeight - kSlotButtonHeight - 36));
    btnDispSwitch =
        mynumber::makeImageButton(this, QRectF(0, 0, kSlotSwitchWidth, kSlotButtonHeight), "imgBtnMyNoImgDisp", nullptr,
                                  "imgBtnMyNoImgDispOv", mynumber::showCaption());
    btnPreview =
        mynumber::makeImageButton(this, QRectF(kWidth - kSlotSwitchWidth, 0, kSlotSwitchWidth, kSlotButtonHeight),
                                  "imgBtnExpImg", nullptr, "imgBtnExpImgOv", mynumber::previewCaption());
    btnPreview->hide();
    connect(btnDispSwitch, &QVDButton::clicked, this, [this] { btnDispSwitch_Click(); });
    connect(btnPreview, &QVDButton::clicked, this, [this] { btnPreview_Click(); });
}

QVDZARP0060ImagesView::~QVDZARP0060ImagesView() = default;

void QVDZARP0060ImagesView::setTitle(const QString& title) { svTextFileName->setText(title); }

void QVDZARP0060ImagesView::setSwitchTags(int tag, const QString& fileId) {
    // A click reads the tag back with toInt. Tag and file id together are the key under which the
    // screen finds this slot again, so both must match what it registered.
    btnDispSwitch->setProperty("tag", tag);
    btnDispSwitch->setStrTag(fileId);
}

void QVDZARP0060ImagesView::selectedImageFile(const QByteArray& bytes) {
    QImage picture;
    // The picture stays null when the bytes are no image Qt can read; that null selects the
    // document icon below. Empty bytes give neither a picture nor an icon.
    picture.loadFromData(bytes);
    // A document shows the icon of its type.
    const char* icon = picture.isNull() && !bytes.isEmpty()
                           ? mynumber::documentIconOfContent(std::string_view(bytes.constData(), bytes.size()))
                           : nullptr;
    selectedImage(QPixmap::fromImage(mynumber::downloadedPicture(picture, icon)));
}

void QVDZARP0060ImagesView::selectedImage(const QPixmap& image) {
    picture_ = image;
    imageViewWell->setImage(picture_);
}

// picture_ stays as it was, so a caller that hides a picture has to clear it separately, as
// btnDispSwitch_Click does.
void QVDZARP0060ImagesView::showPlaceholder(const char* imageName) { imageViewWell->setImage(imageNamed(imageName)); }

void QVDZARP0060ImagesView::applySwitchImages() {
    const bool hide = dispSwitch_ == DispSwitch::Hide;
    mynumber::setButtonImages(btnDispSwitch, hide, hide ? "imgBtnMyNoImgHd" : "imgBtnMyNoImgDisp",
                              hide ? "imgBtnMyNoImgHdOv" : "imgBtnMyNoImgDispOv");
}

void QVDZARP0060ImagesView::setDispSwitch() {
    if (dispSwitch_ != DispSwitch::Display) return;
    btnPreview->show();
    dispSwitch_ = DispSwitch::Hide;
    applySwitchImages();
}

void QVDZARP0060ImagesView::btnDispSwitch_Click() {
    if (dispSwitch_ == DispSwitch::Hide) {
        isDisp_ = false;
        // With the pixmap gone hasPicture is false, and showing the picture again takes a new
        // download.
        picture_ = QPixmap();
        showPlaceholder("imgMyNoImgRgt");
        btnPreview->hide();
        dispSwitch_ = DispSwitch::Display;
        applySwitchImages();
        return;
    }
    // dispSwitch_ stays at Display until the owner calls setDispSwitch, so after a failed download
    // the next click simply asks again.
    isDisp_ = true;
    if (delegate_ != nullptr) {
        delegate_->asyncDownloadMyNumberFile(btnDispSwitch->strTag(), this, btnDispSwitch->property("tag").toInt());
    }
}

void QVDZARP0060ImagesView::btnPreview_Click() {
    // A document slot can show its preview button before its picture has arrived; such a click
    // does nothing.
    if (picture_.isNull() || delegate_ == nullptr) return;
    delegate_->openPreviewWindow(picture_, QStringLiteral("my"), fileType,
                                 delegate_->handsFileNameToPreview() ? fileName : QString(), fileInfo,
                                 QStringLiteral("0"));
}

void QVDZARP0060ImagesView::dispProcessingScreen(const QString& message, bool) {
    if (pnlProcessingScreen_ != nullptr) return;
    pnlProcessingScreen_ = mynumber::makeSlotOverlay(this, message);
}

void QVDZARP0060ImagesView::hideProcessingScreen() {
    if (pnlProcessingScreen_ == nullptr) return;
    // deleteLater removes the panel only when the event loop runs again, so it is hidden first.
    // With the pointer cleared a new overlay can be made before then.
    pnlProcessingScreen_->hide();
    pnlProcessingScreen_->deleteLater();
    pnlProcessingScreen_ = nullptr;
}

int QVDZARP0060ImagesView::processingPanelCount() const {
    int count = 0;
    for (const QObject* child : children()) {
        const auto* panel = qobject_cast<const QVDPanel*>(child);
        // An overlay waiting for its deletion is still a child but already hidden, so it is left
        // out.
        if (panel != nullptr && !panel->isHidden()) ++count;
    }
    return count;
}

}  // namespace tenmori
