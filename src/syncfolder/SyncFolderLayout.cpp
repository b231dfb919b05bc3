/*
 * Creates the labels and buttons of the sync-folder screens at fixed places, with one font for
 * captions and titled buttons. Each widget is created with the given parent, which owns and
 * deletes it under Qt's rules; callers keep plain pointers. Buttons get their pictures separately,
 * through setButtonImages.
 */
#include "syncfolder/SyncFolderLayout.h"

#include <QLabel>

#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"

namespace tenmori::syncfolder {

namespace {

constexpr int kCloseButtonSize = 24;
constexpr int kCloseButtonMargin = 12;

}  // namespace

QLabel* makeCaption(QWidget* parent, const QRect& frame, const QString& text, double points, bool bold) {
    auto* label = new QLabel(parent);
    // Names that come from outside go into these labels; as plain text, one that looks like HTML
    // is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), points, bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    label->setGeometry(frame);
    return label;
}

QVDButton* makeButton(QWidget* parent, const QRect& frame, const QString& title) {
    auto* button = new QVDButton(parent);
    button->setText(title);
    button->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    button->setGeometry(frame);
    return button;
}

QVDButton* makeCloseButton(QWidget* window, int windowWidth) {
    // The small close picture is a square cross: the button is its size,
    // in the window's top right corner, and says what it does as a tip.
    auto* button = new QVDButton(window);
    // In a window 560 wide the left edge is 560 - 24 - 12 = 524, which leaves 12 on the right and
    // at the top.
    button->setGeometry(windowWidth - kCloseButtonSize - kCloseButtonMargin, kCloseButtonMargin, kCloseButtonSize,
                        kCloseButtonSize);
    button->setToolTip(QStringLiteral("閉じる"));
    button->setAccessibleName(QStringLiteral("閉じる"));
    return button;
}

void setButtonImages(QVDButton* button, const char* normal, const char* hover, const char* disabled) {
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    // With null the button keeps whatever disabled picture it had.
    if (disabled != nullptr) button->setInvalidImage(imageNamed(disabled));
    button->setImage(button->getNormalImage());
    button->setHoverChanged(true);
}

}  // namespace tenmori::syncfolder
