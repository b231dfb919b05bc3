/*
 * Builds and styles the small widgets that the MyNumber screens share: labels, picture buttons,
 * row colours and the loading overlay of an image slot. The functions keep no state; each widget
 * they make belongs to the parent passed in, which deletes it through Qt's ownership. Pictures are
 * looked up by name through imageNamed and are pixmaps, so this code belongs on the GUI thread.
 */
#include "mynumber/MyNumberViews.h"

#include <QLabel>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"

namespace tenmori::mynumber {

// Records may hold null for a missing text; it becomes an empty string here, so callers can pass
// getters straight in.
QString recordText(const char* value) { return QString::fromUtf8(value != nullptr ? value : ""); }

QString showCaption() { return QStringLiteral("表示"); }
QString hideCaption() { return QStringLiteral("非表示"); }
QString previewCaption() { return QStringLiteral("拡大表示"); }

// `hide` names what the next click does: true gives the caption for hiding, used while the content
// is visible. The current image is set as well, so the new picture appears at once and not only
// after a hover.
void setButtonImages(QVDButton* button, bool hide, const char* normal, const char* hover) {
    button->setText(hide ? hideCaption() : showCaption());
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setImage(button->getNormalImage());
    button->update();
}

QVDButton* makeImageButton(QWidget* parent, const QRectF& frame, const char* normal, const char* invalid,
                           const char* hover, const QString& title) {
    auto* button = new QVDButton(parent);
    button->setNormalImage(imageNamed(normal));
    // Without a hover picture the normal one is used for both, so the hover swap changes nothing
    // visible.
    button->setHoverImage(imageNamed(hover != nullptr ? hover : normal));
    if (invalid != nullptr) button->setInvalidImage(imageNamed(invalid));
    button->setImage(button->getNormalImage());
    button->setHoverChanged(true);
    button->setText(title);
    button->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    button->setTitleColor(Qt::white);
    setWidgetFrame(button, frame);
    return button;
}

QColor rowColour(int row) { return row % 2 == 0 ? QColor(238, 247, 248) : QColor(Qt::white); }

QLabel* makeHeading(QWidget* parent, const QRectF& frame, const QString& text) {
    QLabel* label = makeLabel(parent, frame, text);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    return label;
}

QLabel* makeLabel(QWidget* parent, const QRectF& frame, const QString& text) {
    auto* label = new QLabel(parent);
    // Set before the text, so that a name or file name containing markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(label, frame);
    return label;
}

QWidget* makeSlotOverlay(QWidget* slot, const QString& message) {
    constexpr int kLoadingSize = 110;
    auto* panel = new QVDPanel(slot);
    panel->setBackgroundColor(Qt::white);
    panel->setGeometry(slot->rect());
    // Kept hidden while it is filled; the show() at the end makes the panel and its children
    // appear together.
    panel->hide();
    auto* loading = new QVDImageView(panel);
    loading->setImage(imageNamed("imgLoading"));
    const int loadingX = (slot->width() - kLoadingSize) / 2;
    // Bottom-left based, so +20 moves the picture up. In a 200 by 200 slot it sits at x 45, y 65,
    // and the message takes y 38 to 55, ten below it.
    const int loadingY = (slot->height() - kLoadingSize) / 2 + 20;
    setWidgetFrame(loading, QRectF(loadingX, loadingY, kLoadingSize, kLoadingSize));
    if (!message.isEmpty()) {
        auto* label = new QVDLabel(panel);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14));
        label->setStyleSheet(QStringLiteral("color: rgb(82, 170, 52); background: transparent;"));
        label->setText(message);
        setWidgetFrame(label, QRectF(0, loadingY - 17 - 10, slot->width(), 17));
    }
    panel->show();
    panel->raise();
    return panel;
}

QImage downloadedPicture(const QImage& picture, const char* documentIcon) {
    // A real picture wins over the icon. With neither, the null picture is returned, so callers
    // can still get a null image.
    if (!picture.isNull() || documentIcon == nullptr) return picture;
    return imageNamed(documentIcon).toImage();
}

}  // namespace tenmori::mynumber
