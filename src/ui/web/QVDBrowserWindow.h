#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QWidget;

namespace tenmori {

// A browser window of the client's own, in which the service's online pages
// (the online office suite) are shown. Its window closing is the "browser
// window closed" event: windowCount() drops to 0 and closed() is emitted.
class QVDBrowserWindow : public QObject {
    Q_OBJECT
public:
    // Opens `url` in a new window and shows it. Only https URLs are opened:
    // anything else gives null, as does a web engine that cannot be loaded.
    static std::shared_ptr<QVDBrowserWindow> open(const QUrl& url);

    ~QVDBrowserWindow() override;

    // The number of this window in the session (1, 2, ...).
    qint64 windowNumber() const { return number_; }
    // 1 while the window is open, 0 once it has closed.
    int windowCount() const { return open_ ? 1 : 0; }
    // Closes the window (nothing when it is closed already).
    void terminate();
    // Brings the window to the front.
    void activate();

    // The window's web view (made by the web module).
    QWidget* view() const { return view_; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVDBrowserWindow(QWidget* view, const QUrl& url, qint64 number);
    void markClosed();

    QWidget* view_ = nullptr;
    qint64 number_ = 0;
    bool open_ = true;
};

}  // namespace tenmori
