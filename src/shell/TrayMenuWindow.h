#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace tenmori {

// Where the desktop has no tray: a small window of the client with its
// title, its icon and the tray menu behind a button. It opens at start and
// is minimised instead of closed, so the menu stays within reach; it goes
// only when the client ends. It sits in the top-right corner of the screen's
// available area (by its frame), an ordinary window with its taskbar entry:
// the windows the client opens later come up above it (it never covers
// their title bars or buttons), and it comes to the front when the user
// brings it there, by its taskbar entry or by starting the client again.
class TrayMenuWindow : public QWidget {
    Q_OBJECT
public:
    // `menu` is the tray menu (not owned; it outlives the window).
    explicit TrayMenuWindow(QMenu* menu, QWidget* parent = nullptr);

    // The image of the tray icon ("app", "appTransmitting").
    void setImage(const QString& imageName);
    QString image() const { return imageName_; }
    QPushButton* menuButton() const { return menuButton_; }

    // Lets the next close really close (the client is ending).
    void allowClose() { closeAllowed_ = true; }
    // Shows the window in its corner.
    void showInCorner();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* iconLabel_ = nullptr;
    QPushButton* menuButton_ = nullptr;
    QString imageName_;
    bool closeAllowed_ = false;
};

}  // namespace tenmori
