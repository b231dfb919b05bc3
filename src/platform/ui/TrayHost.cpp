#include "platform/ui/TrayHost.h"

#include <QApplication>
#include <QMenu>
#include <QCursor>
#include <QSystemTrayIcon>

namespace tenmori {

SystemTrayHost::SystemTrayHost(std::function<QIcon(const QString&)> iconNamed) : iconNamed_(std::move(iconNamed)) {}

SystemTrayHost::~SystemTrayHost() = default;

bool SystemTrayHost::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemTrayHost::showIcon(QMenu* menu, const QString& imageName, const QString& toolTip) {
    if (icon_ == nullptr) icon_ = std::make_unique<QSystemTrayIcon>();
    imageName_ = imageName;
    icon_->setIcon(iconNamed_(imageName));
    icon_->setToolTip(toolTip);
    icon_->setContextMenu(menu);
    // A left click opens the same menu, as the menu-bar item does.
    QObject::disconnect(icon_.get(), &QSystemTrayIcon::activated, nullptr, nullptr);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [menu](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && menu != nullptr) menu->popup(QCursor::pos());
                     });
    icon_->show();
}

void SystemTrayHost::setIconImage(const QString& imageName) {
    imageName_ = imageName;
    if (icon_ != nullptr) icon_->setIcon(iconNamed_(imageName));
}

void SystemTrayHost::hideIcon() {
    if (icon_ != nullptr) icon_->hide();
}

void SystemTrayHost::setApplicationImage(const QString& imageName) {
    QApplication::setWindowIcon(iconNamed_(imageName));
}

void RecordingTrayHost::showIcon(QMenu* shownMenu, const QString& imageName, const QString& shownToolTip) {
    iconShown = true;
    menu = shownMenu;
    toolTip = shownToolTip;
    iconImages.push_back(imageName);
}

void RecordingTrayHost::setIconImage(const QString& imageName) { iconImages.push_back(imageName); }

}  // namespace tenmori
