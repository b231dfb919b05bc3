#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace tenmori {

// The desktop's tray: the client's icon with its menu, and the application
// icon shown by the desktop for the client's windows. Images are named
// ("app", "appTransmitting", "QVD", ...); the host looks the picture up.
// GUI thread only.
class TrayHost {
public:
    virtual ~TrayHost() = default;

    // Whether the desktop shows tray icons at all. Where it does not (many
    // desktops, Xvfb, the offscreen platform) the client offers its menu in
    // a small window of its own.
    virtual bool isAvailable() const = 0;
    // Shows the tray icon with `menu` (not owned: it must outlive the icon
    // or a later hideIcon), the image and the tool tip.
    virtual void showIcon(QMenu* menu, const QString& imageName, const QString& toolTip) = 0;
    // Changes the tray icon's image (kept for a later showIcon too).
    virtual void setIconImage(const QString& imageName) = 0;
    virtual void hideIcon() = 0;
    // The application icon of the client's windows.
    virtual void setApplicationImage(const QString& imageName) = 0;
};

// QSystemTrayIcon. `iconNamed` gives the picture of an image name.
class SystemTrayHost final : public TrayHost {
public:
    explicit SystemTrayHost(std::function<QIcon(const QString&)> iconNamed);
    ~SystemTrayHost() override;

    bool isAvailable() const override;
    void showIcon(QMenu* menu, const QString& imageName, const QString& toolTip) override;
    void setIconImage(const QString& imageName) override;
    void hideIcon() override;
    void setApplicationImage(const QString& imageName) override;

private:
    std::function<QIcon(const QString&)> iconNamed_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QString imageName_;
};

// For tests: a tray that is there or not as the test says, and remembers
// what it was asked.
class RecordingTrayHost final : public TrayHost {
public:
    bool isAvailable() const override { return available; }
    void showIcon(QMenu* shownMenu, const QString& imageName, const QString& shownToolTip) override;
    void setIconImage(const QString& imageName) override;
    void hideIcon() override { iconShown = false; }
    void setApplicationImage(const QString& imageName) override { applicationImages.push_back(imageName); }

    // The image the icon shows now ("" before any).
    QString iconImage() const { return iconImages.empty() ? QString() : iconImages.back(); }
    QString applicationImage() const { return applicationImages.empty() ? QString() : applicationImages.back(); }

    bool available = false;
    bool iconShown = false;
    QMenu* menu = nullptr;
    QString toolTip;
    std::vector<QString> iconImages;         // every image the icon was given, in order
    std::vector<QString> applicationImages;  // every application image, in order
};

}  // namespace tenmori
