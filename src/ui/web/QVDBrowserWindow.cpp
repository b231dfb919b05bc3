/*
 * Opens an https page in a web view of its own and follows that view until it closes. The object
 * watches the view through an event filter: its Close event leads to markClosed(), which clears
 * open_ and emits closed(). From then on terminate() and activate() do nothing.
 */
#include "ui/web/QVDBrowserWindow.h"

#include <QEvent>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>

#include "ui/ObjectLifetime.h"
#include "ui/web/WebEngineUse.h"

namespace tenmori {

namespace {
std::atomic<qint64> lastWindowNumber{0};
}  // namespace

std::shared_ptr<QVDBrowserWindow> QVDBrowserWindow::open(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        return nullptr;
    }
    // A page closing itself closes the window.
    WebViewOptions options;
    options.closeWhenPageCloses = true;
    std::unique_ptr<QWidget> view(makeWebView(nullptr, options));
    if (view == nullptr) return nullptr;
    // The unique_ptr keeps the view until the constructor has returned, so an exception there
    // still deletes it.
    auto* window = new QVDBrowserWindow(view.get(), url, ++lastWindowNumber);
    view.release();  // the window owns it now
    return std::shared_ptr<QVDBrowserWindow>(window, DeleteLater{});
}

QVDBrowserWindow::QVDBrowserWindow(QWidget* view, const QUrl& url, qint64 number) : view_(view), number_(number) {
    view_->setAttribute(Qt::WA_QuitOnClose, false);
    view_->installEventFilter(this);
    view_->resize(1024, 768);
    loadWebPage(view_, url);
    view_->show();
    activate();
}

QVDBrowserWindow::~QVDBrowserWindow() {
    if (view_ != nullptr) {
        // With the filter gone first, deleting a view that is still open emits no closed().
        view_->removeEventFilter(this);
        delete view_;
        view_ = nullptr;
    }
}

void QVDBrowserWindow::terminate() {
    if (open_ && view_ != nullptr) {
        view_->close();
    }
}

void QVDBrowserWindow::activate() {
    if (open_ && view_ != nullptr) {
        view_->raise();
        view_->activateWindow();
    }
}

void QVDBrowserWindow::markClosed() {
    if (!open_) {
        return;
    }
    // Cleared before the signal, so a slot sees windowCount() at 0 and a repeated Close event
    // emits nothing.
    open_ = false;
    emit closed();
}

bool QVDBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Close) {
        markClosed();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tenmori
