#pragma once

#include <QString>
#include <QUrl>
#include <vector>

#include "platform/ui/ScopedSeam.h"

namespace tenmori {

// Opens web pages of the service in the user's browser. Only https URLs
// with a host are opened; anything else (another scheme, a local file, a
// malformed text) is refused with a log line and nothing starts.
class DesktopOpener {
public:
    virtual ~DesktopOpener();

    // The installed opener, else the real one (SystemDesktopOpener).
    static DesktopOpener& current();
    // Installs `opener` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedDesktopOpener.
    static DesktopOpener* install(DesktopOpener* opener);

    // Whether the URL may be opened: https with a host.
    static bool isOpenableUrl(const QUrl& url);

    // Opens the URL; false when it is refused or the desktop could not open it.
    bool openUrl(const QUrl& url);
    // The same for a URL text (UTF-8 or QString), parsed strictly.
    bool openUrl(const QString& url);

    // Shows one of the client's own local places: a folder in the file
    // manager (the settings folder after a failed export), or a file with
    // the desktop's default application (the licence text). Only an
    // absolute path to an existing folder or regular file is opened;
    // anything else is refused with a log line.
    bool openLocalPath(const QString& path);

protected:
    // Opens an https URL that passed the check.
    virtual bool openHttpsUrl(const QUrl& url) = 0;
    // Opens a local path that passed the check (a file URL); the base
    // opens nothing.
    virtual bool openLocalUrl(const QUrl& url);
};

using ScopedDesktopOpener = ScopedSeam<DesktopOpener>;

// The real opener: the desktop's default browser (QDesktopServices).
class SystemDesktopOpener : public DesktopOpener {
protected:
    bool openHttpsUrl(const QUrl& url) override;
    bool openLocalUrl(const QUrl& url) override;
};

// The fake for tests: records the URLs that would have opened (refused ones
// never reach it) and answers with a settable result.
class RecordingDesktopOpener : public DesktopOpener {
public:
    const std::vector<QUrl>& opened() const { return opened_; }
    int count() const { return static_cast<int>(opened_.size()); }
    // The local paths that would have opened, in order.
    const std::vector<QString>& openedPaths() const { return openedPaths_; }
    // What opening answers, true unless set.
    void setResult(bool result) { result_ = result; }

protected:
    bool openHttpsUrl(const QUrl& url) override;
    bool openLocalUrl(const QUrl& url) override;

private:
    std::vector<QUrl> opened_;
    std::vector<QString> openedPaths_;
    bool result_ = true;
};

}  // namespace tenmori
