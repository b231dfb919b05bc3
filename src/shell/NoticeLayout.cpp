/*
 * Builds the widgets of the square notice popups and places the window on the screen. Each add
 * function makes a child of the given parent, which then owns it, sets its look and content, and
 * positions it last. The heading's height is worked out from font metrics, while the other frames
 * come from the caller.
 */
#include "shell/NoticeLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTextEdit>
#include <string>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWordWrapLabel.h"

namespace tenmori::notice_layout {

namespace {

const QString kFamily = QStringLiteral("Lucida Grande");

// "bgNoticeL.png" and "bgNoticeL" name the same picture.
QPixmap pictureNamed(const char* name) {
    std::string plain = name == nullptr ? "" : name;
    const std::string suffix = ".png";
    // The name must be longer than the suffix, so a bare ".png" is passed on as it is; a null name
    // has become an empty one.
    if (plain.size() > suffix.size() && plain.compare(plain.size() - suffix.size(), suffix.size(), suffix) == 0) {
        plain.resize(plain.size() - suffix.size());
    }
    return imageNamed(plain.c_str());
}

}  // namespace

QFont headingFont() { return layoutFont(kFamily, 14, true); }

QFont bodyFont() { return layoutFont(kFamily, 12); }

void setSquareSize(QVDWindow* window, int size) { window->setFixedSize(size, size); }

int headingLines(int naturalWidth, int labelWidth) {
    // A label without width counts as one line, which also avoids a division by zero. At a width
    // of 284, a text 600 wide gives 2 with 32 left over, so 3 lines; an empty text gives 0.
    if (labelWidth <= 0) return 1;
    return naturalWidth / labelWidth + (naturalWidth % labelWidth != 0 ? 1 : 0);
}

QVDWordWrapLabel* addWrappedHeading(QWidget* window, const QString& text, int size, int band) {
    auto* label = new QVDWordWrapLabel(window);
    label->setFont(headingFont());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    label->setText(text);
    const int width = size - 16;
    const QFontMetrics metrics(label->font());
    const int height = metrics.height() * headingLines(metrics.horizontalAdvance(text), width);
    // With size 300, band 60 and two lines of 20, height is 40 and top is 300 - 10 = 290, so the
    // label covers y 250 to 290 in a band from 240 to 300. A heading higher than the band sticks
    // out on both sides.
    const int top = size - static_cast<int>((band - height) / 2.0);
    setWidgetFrame(label, QRectF(8, top - height, width, height));
    return label;
}

QVDImageView* addImage(QWidget* parent, const char* imageName, const QRectF& frame) {
    auto* view = new QVDImageView(parent);
    view->setImage(pictureNamed(imageName));
    setWidgetFrame(view, frame);
    return view;
}

QTextEdit* addContentsView(QWidget* parent, const QString& text, const QRectF& frame) {
    auto* view = new QTextEdit(parent);
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(bodyFont());
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    // A bar that is always there keeps the wrap width the same for short and long texts.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    view->setPalette(colours);
    view->setPlainText(text);
    setWidgetFrame(view, frame);
    return view;
}

QVDButton* addImageButton(QWidget* parent, const char* normal, const char* hover, const char* image,
                          const QString& title, const QRectF& frame) {
    auto* button = new QVDButton(parent);
    button->setNormalImage(pictureNamed(normal));
    button->setHoverImage(pictureNamed(hover));
    button->setImage(pictureNamed(image));
    button->setHoverChanged(true);
    button->setFont(bodyFont());
    button->setTitleColor(Qt::white);
    button->setText(title);
    button->setCursor(Qt::PointingHandCursor);
    setWidgetFrame(button, frame);
    return button;
}

void placeAtBottomRight(QVDWindow* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (window == nullptr || screen == nullptr) return;
    // The available area leaves out task bars and docks and need not start at 0, so its origin is
    // added: an area at y = 25 and 815 high puts a frame 322 high at y = 518.
    const QRect visible = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // move() places the frame's top-left corner.
    window->move(visible.x() + visible.width() - frame.width(), visible.y() + visible.height() - frame.height());
}

}  // namespace tenmori::notice_layout
