/*
 * Shows the tray menu in a small fixed-size window for desktops without a tray. The constructor
 * builds the widgets and loads the first picture; showInCorner then brings the window on screen.
 * Closing is refused until allowClose has set closeAllowed_, so the ending client must call that
 * before it closes the window.
 */
#include "shell/TrayMenuWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/DesktopWindows.h"
#include "ui/ImageResources.h"
#include "ui/QVDWindowController.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

namespace {
constexpr int kIconSide = 32;
constexpr int kMinimumWidth = 260;
constexpr const char kProductName[] = "コルヴィ・てんもり";
constexpr const char kMenuButtonTitle[] = "メニュー";
}  // namespace

TrayMenuWindow::TrayMenuWindow(QMenu* menu, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(QVDWindowController::kWindowTitle));
    setObjectName(QStringLiteral("trayMenuWindow"));

    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(kIconSide, kIconSide);
    auto* name = new QLabel(QString::fromUtf8(kProductName), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    name->setFont(nameFont);

    menuButton_ = new QPushButton(QString::fromUtf8(kMenuButtonTitle), this);
    menuButton_->setMenu(menu);
    menuButton_->setMinimumWidth(kMinimumWidth);

    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel_);
    top->addWidget(name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(menuButton_);
    // The window takes the layout's size hint and can't be resized, so the button's minimum width
    // of 260 also limits how narrow it gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setImage(QStringLiteral("app"));
}

void TrayMenuWindow::showInCorner() {
    show();
    // Placed after show(), since the frame's size is known only once the window is on screen.
    placeAtCorner(this, Qt::TopRightCorner);
}

void TrayMenuWindow::setImage(const QString& imageName) {
    imageName_ = imageName;
    const QPixmap picture = imageNamed(imageName.toUtf8().constData());
    if (picture.isNull()) {
        // The window icon keeps its last picture here, while image() already gives the new name.
        iconLabel_->clear();
        return;
    }
    // Keeps the proportions: a 64 by 32 picture becomes 32 by 16.
    iconLabel_->setPixmap(picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setWindowIcon(QIcon(picture));
}

void TrayMenuWindow::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        event->accept();
        return;
    }
    event->ignore();
    // Where the client could not bring it back from the dock (Wayland), it
    // stays: it may be the client's only way in.
    DesktopWindows& desktop = DesktopWindows::current();
    if (desktop.canBringBackMinimised()) desktop.minimise(this);
}

}  // namespace tenmori
