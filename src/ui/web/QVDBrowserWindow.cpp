#include "ui/web/QVDBrowserWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>

#include "ui/ObjectLifetime.h"

namespace tenmori {

namespace {
std::atomic<qint64> lastWindowNumber{0};
}  // namespace

std::shared_ptr<QVDBrowserWindow> QVDBrowserWindow::open(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        return nullptr;
    }
    std::shared_ptr<QVDBrowserWindow> browser(new QVDBrowserWindow(url, ++lastWindowNumber), DeleteLater{});
    return browser;
}

QVDBrowserWindow::QVDBrowserWindow(const QUrl& url, qint64 number) : number_(number) {
    view_ = new QWebEngineView();
    view_->setAttribute(Qt::WA_QuitOnClose, false);
    view_->installEventFilter(this);
    // A page that closes itself closes the window.
    connect(view_->page(), &QWebEnginePage::windowCloseRequested, this, &QVDBrowserWindow::terminate);
    view_->resize(1024, 768);
    view_->load(url);
    view_->show();
    activate();
}

QVDBrowserWindow::~QVDBrowserWindow() {
    if (view_ != nullptr) {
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
