/*
 * Checks what is to be opened before handing it to the desktop. The public open methods refuse and
 * log what fails their check, and pass the rest to protected virtual methods, which either call
 * QDesktopServices or record the request. Callers reach the opener through current(), which
 * prefers an installed one.
 */
#include "platform/ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <atomic>

#include "core/Log.h"

namespace tenmori {

namespace {
// Not owned: an installed opener must outlive its installation.
std::atomic<DesktopOpener*> installedOpener{nullptr};
}  // namespace

DesktopOpener::~DesktopOpener() = default;

DesktopOpener& DesktopOpener::current() {
    DesktopOpener* installed = installedOpener.load();
    if (installed != nullptr) {
        return *installed;
    }
    static SystemDesktopOpener real;
    return real;
}

DesktopOpener* DesktopOpener::install(DesktopOpener* opener) { return installedOpener.exchange(opener); }

bool DesktopOpener::isOpenableUrl(const QUrl& url) {
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

bool DesktopOpener::openUrl(const QUrl& url) {
    if (!isOpenableUrl(url)) {
        // Only the scheme goes to the log: the rest of a URL may carry ids.
        writeErrorLogWithString(TM_LOG_HERE, "refused to open a URL that is not https", nullptr, "scheme",
                                url.scheme().toUtf8().constData());
        return false;
    }
    return openHttpsUrl(url);
}

// Strict parsing makes a malformed text an invalid QUrl instead of repairing it, so the check
// refuses it.
bool DesktopOpener::openUrl(const QString& url) { return openUrl(QUrl(url, QUrl::StrictMode)); }

bool DesktopOpener::openLocalPath(const QString& path) {
    const QFileInfo info(path);
    // Links are not followed: the place shown is the one named.
    if (path.isEmpty() || !info.isAbsolute() || info.isSymLink() || !(info.isDir() || info.isFile())) {
        writeErrorLogWithString(TM_LOG_HERE, "refused to open a local path", nullptr, "filepath",
                                path.toUtf8().constData());
        return false;
    }
    return openLocalUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool DesktopOpener::openLocalUrl(const QUrl&) { return false; }

bool SystemDesktopOpener::openHttpsUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool SystemDesktopOpener::openLocalUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool RecordingDesktopOpener::openHttpsUrl(const QUrl& url) {
    // Recorded before answering, so the request counts even when the set result is false.
    opened_.push_back(url);
    return result_;
}

bool RecordingDesktopOpener::openLocalUrl(const QUrl& url) {
    openedPaths_.push_back(url.toLocalFile());
    return result_;
}

}  // namespace tenmori
