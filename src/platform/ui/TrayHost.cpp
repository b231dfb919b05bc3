/*
 * Puts the client's icon, tool tip and menu into the desktop's tray through one QSystemTrayIcon,
 * made by the first showIcon and then reused. Before that call, setIconImage and hideIcon do
 * nothing. The recording host needs no desktop: it keeps what it was given for a test to read.
 */
#include "platform/ui/TrayHost.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tenmori {

// Defined here, where QSystemTrayIcon is complete, because unique_ptr needs the full type to
// delete it.
SystemTrayHost::SystemTrayHost() = default;

SystemTrayHost::~SystemTrayHost() = default;

bool SystemTrayHost::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemTrayHost::showIcon(QMenu* menu, const QString&, const QIcon& icon, const QString& toolTip) {
    if (icon_ == nullptr) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        // A left click opens the same menu, as the menu-bar item does.
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Read at click time, so a menu given by a later showIcon is the one
                             // opened.
                             QMenu* shown = icon_->contextMenu();
                             if (reason == QSystemTrayIcon::Trigger && shown != nullptr) shown->popup(QCursor::pos());
                         });
    }
    icon_->setIcon(icon);
    icon_->setToolTip(toolTip);
    icon_->setContextMenu(menu);
    icon_->show();
}

void SystemTrayHost::setIconImage(const QString&, const QIcon& icon) {
    if (icon_ != nullptr) icon_->setIcon(icon);
}

void SystemTrayHost::hideIcon() {
    if (icon_ != nullptr) icon_->hide();
}

void SystemTrayHost::setApplicationImage(const QString&, const QIcon& icon) { QApplication::setWindowIcon(icon); }

void RecordingTrayHost::showIcon(QMenu* shownMenu, const QString& imageName, const QIcon& icon,
                                 const QString& shownToolTip) {
    iconShown = true;
    menu = shownMenu;
    toolTip = shownToolTip;
    iconImages.push_back(imageName);
    // Stays set once a picture was missing, even if later ones come with theirs.
    if (icon.isNull()) picturesMissing = true;
}

void RecordingTrayHost::setIconImage(const QString& imageName, const QIcon& icon) {
    iconImages.push_back(imageName);
    if (icon.isNull()) picturesMissing = true;
}

void RecordingTrayHost::setApplicationImage(const QString& imageName, const QIcon& icon) {
    applicationImages.push_back(imageName);
    if (icon.isNull()) picturesMissing = true;
}

}  // namespace tenmori
