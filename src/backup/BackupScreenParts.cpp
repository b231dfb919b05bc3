/*
 * Makes the labels, buttons, tabs and background for the backup and restore screens. The makers
 * build on one another: a header is a restyled plain label, and the tabs and page buttons start
 * from the titled button. Pictures come through backupImageNamed, which registers the compiled-in
 * resource before its first lookup. A missing picture is not a failure: the background stays as it
 * was, and a page button keeps its title.
 */
#include "backup/BackupScreenParts.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <mutex>

#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"

// The resource file is compiled into the static library: its registration
// is asked for by name, outside any namespace.
static void registerBackupImages() { Q_INIT_RESOURCE(backup); }

namespace tenmori {

QPixmap backupImageNamed(const char* name) {
    static std::once_flag registered;
    // The flag lets the registration run once; a second thread arriving meanwhile waits for it to
    // end, so its lookup never precedes the registration.
    std::call_once(registered, registerBackupImages);
    return imageNamed(name);
}

void setBackupScreenBackground(QWidget* widget, const char* imageName) {
    const QPixmap pattern = backupImageNamed(imageName);
    // Without a widget or a picture the palette is left alone, so the window keeps the background
    // it had.
    if (widget == nullptr || pattern.isNull()) return;
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Window, QBrush(pattern));
    widget->setPalette(colours);
    // A child widget does not paint its Window brush by itself; without this the pattern would not
    // show.
    widget->setAutoFillBackground(true);
}

QLabel* backupScreenLabel(QWidget* parent, const QRectF& frame, const QString& text) {
    // A path or a name longer than its place is cut with "…".
    auto* label = new ElidedLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    setWidgetFrame(label, frame);
    return label;
}

QLabel* backupScreenHeader(QWidget* parent, const QRectF& frame, const QString& text) {
    QLabel* label = backupScreenLabel(parent, frame, text);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    // A palette made from a single colour uses it for the Window role too, which is the one the
    // auto fill paints.
    label->setPalette(QPalette(QColor(214, 230, 236)));
    return label;
}

QVDButton* backupScreenButton(QWidget* parent, const QRectF& frame, const QString& title) {
    auto* button = new QVDButton(parent);
    button->setText(title);
    setWidgetFrame(button, frame);
    return button;
}

void setButtonImages(QVDButton* button, const char* normal, const char* hover, const char* invalid) {
    // A null name leaves that picture as it was; it does not clear it.
    if (normal != nullptr) button->setNormalImage(backupImageNamed(normal));
    if (hover != nullptr) button->setHoverImage(backupImageNamed(hover));
    if (invalid != nullptr) button->setInvalidImage(backupImageNamed(invalid));
    button->setHoverChanged(true);
}

std::pair<QVDButton*, QVDButton*> backupStateTabs(QWidget* window, double y, QObject* context,
                                                  std::function<void()> backupClicked,
                                                  std::function<void()> restoreClicked) {
    QVDButton* backup = backupScreenButton(window, QRectF(10, y, 120, 30), QStringLiteral("バックアップ状況"));
    // The first tab ends at 10 + 120 = 130, so starting at 134 leaves a gap of 4.
    QVDButton* restore = backupScreenButton(window, QRectF(134, y, 120, 30), QStringLiteral("復元状況"));
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // the handler does not run after it.
    QObject::connect(backup, &QPushButton::clicked, context, std::move(backupClicked));
    QObject::connect(restore, &QPushButton::clicked, context, std::move(restoreClicked));
    return {backup, restore};
}

QVDButton* backupPageButton(QWidget* parent, const QRectF& frame, bool next) {
    QVDButton* button = backupScreenButton(parent, frame, next ? QStringLiteral("次へ") : QStringLiteral("前へ"));
    if (next) {
        setButtonImages(button, "imgButtonListNext", "imgButtonListNextOver", "imgButtonListNext2");
    } else {
        setButtonImages(button, "imgButtonListPrev", "imgButtonListPrevOver", "imgButtonListPrev2");
    }
    if (!button->getNormalImage().isNull()) {
        // The title moves to the accessible name before it is cleared, so a screen reader can
        // still tell the two arrow buttons apart.
        button->setAccessibleName(button->text());
        button->setText(QString());
    }
    button->setEnabled(false);
    return button;
}

}  // namespace tenmori
