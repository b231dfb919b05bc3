#pragma once

#include <QIcon>
#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace tenmori {

// The desktop's tray: the client's icon with its menu, and the application
// icon shown by the desktop for the client's windows. Each picture comes
// with the name of its image ("app", "appTransmitting", "QVD", ...).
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
    virtual void showIcon(QMenu* menu, const QString& imageName, const QIcon& icon, const QString& toolTip) = 0;
    // Changes the tray icon's image.
    virtual void setIconImage(const QString& imageName, const QIcon& icon) = 0;
    virtual void hideIcon() = 0;
    // The application icon of the client's windows.
    virtual void setApplicationImage(const QString& imageName, const QIcon& icon) = 0;
};

// QSystemTrayIcon and the application's window icon.
class SystemTrayHost final : public TrayHost {
public:
    SystemTrayHost();
    ~SystemTrayHost() override;

    bool isAvailable() const override;
    void showIcon(QMenu* menu, const QString& imageName, const QIcon& icon, const QString& toolTip) override;
    void setIconImage(const QString& imageName, const QIcon& icon) override;
    void hideIcon() override;
    void setApplicationImage(const QString& imageName, const QIcon& icon) override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// For tests: a tray that is there or not as the test says, and remembers
// what it was asked.
class RecordingTrayHost final : public TrayHost {
public:
    bool isAvailable() const override { return available; }
    void showIcon(QMenu* shownMenu, const QString& imageName, const QIcon& icon, const QString& shownToolTip) override;
    void setIconImage(const QString& imageName, const QIcon& icon) override;
    void hideIcon() override { iconShown = false; }
    void setApplicationImage(const QString& imageName, const QIcon& icon) override;

    // The image the icon shows now ("" before any).
    QString iconImage() const { return iconImages.empty() ? QString() : iconImages.back(); }
    QString applicationImage() const { return applicationImages.empty() ? QString() : applicationImages.back(); }

    bool available = false;
    bool iconShown = false;
    QMenu* menu = nullptr;
    QString toolTip;
    std::vector<QString> iconImages;         // every image the icon was given, in order
    std::vector<QString> applicationImages;  // every application image, in order
    bool picturesMissing = false;            // an image came without its picture
};

}  // namespace tenmori
