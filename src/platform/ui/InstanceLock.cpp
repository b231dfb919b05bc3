#include "platform/ui/InstanceLock.h"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <string>

#include "core/Log.h"
#include "core/TempFolder.h"

namespace tenmori {

namespace {

constexpr const char kLockName[] = "tenmori.lock";
constexpr const char kSocketName[] = "tenmori.socket";
// The one request a later start sends.
constexpr const char kShowRequest[] = "show\n";
constexpr int kSocketWaitMs = 2000;

}  // namespace

LocalInstanceLock::LocalInstanceLock(QString folder) : folder_(std::move(folder)) {}

LocalInstanceLock::~LocalInstanceLock() {
    if (server_ != nullptr) server_->close();
    if (lock_ != nullptr) lock_->unlock();
}

bool LocalInstanceLock::ensureFolder() {
    if (!folder_.isEmpty()) return QDir().mkpath(folder_);
    std::string folder;
    if (getTemporaryFolder(&folder, true) != 0) return false;
    folder_ = QString::fromStdString(folder);
    return true;
}

QString LocalInstanceLock::lockPath() const { return folder_ + QLatin1Char('/') + QLatin1String(kLockName); }

QString LocalInstanceLock::socketPath() const { return folder_ + QLatin1Char('/') + QLatin1String(kSocketName); }

bool LocalInstanceLock::tryLock() {
    if (lock_ != nullptr && lock_->isLocked()) return true;
    if (!ensureFolder()) {
        // Without a folder of our own there is nothing to hold; the client
        // runs rather than refusing every start.
        writeErrorLog(__FILE__, __func__, __LINE__, "instance lock folder unavailable");
        return true;
    }
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone counts as stale, however old it is.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    if (lock_->error() == QLockFile::LockFailedError) return false;
    writeErrorLog(__FILE__, __func__, __LINE__, "instance lock file cannot be made");
    return true;
}

void LocalInstanceLock::listenForShowRequests(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (server_ != nullptr) return;
    if (!ensureFolder()) return;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket left behind by a copy that died goes.
    QLocalServer::removeServer(socketPath());
    if (!server_->listen(socketPath())) {
        writeErrorLog(__FILE__, __func__, __LINE__, "instance socket cannot listen");
        server_.reset();
        return;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // One short line is all a later start sends; anything else is ignored.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64) socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(64);
                socket->disconnectFromServer();
                if (line == kShowRequest && handler_) handler_();
            });
        }
    });
}

bool LocalInstanceLock::askRunningCopyToShow() {
    if (!ensureFolder()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kSocketWaitMs)) return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(kSocketWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kSocketWaitMs);
    return sent;
}

}  // namespace tenmori
