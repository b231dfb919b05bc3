#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace tenmori {

// What a web view of the client does besides showing its page.
struct WebViewOptions {
    // A page that closes itself (window.close()) closes the view.
    bool closeWhenPageCloses = false;
    // Where the address of a link that asks for a new window goes; no view
    // is made for it. Without a handler such a link opens nothing.
    std::function<void(const QUrl&)> newWindowRequested;
    // The PEM file of CAs the client trusts in place of the system store
    // (ServiceConfig::caFile), filled in by makeWebView: a page whose chain
    // its CAs verify for the page's host is shown, though the engine knows
    // none of them; empty: the engine's own checks only.
    QString caFile;
};

// The web module: the one part of the client that links the web engine,
// loaded from the executable's folder when the first web view is asked for
// (WebEngineUse.h), so that a start without a web page never maps the
// engine. It links nothing of the client: it reaches the client's code only
// through the options it is given, so it keeps no state of the client's own.
class WebModule {
public:
    // A view of web pages, a child of `parent` (a window of its own without
    // one), not shown yet.
    virtual QWidget* makeView(QWidget* parent, const WebViewOptions& options) = 0;
    // Loads `url` into a view this module made.
    virtual void load(QWidget* view, const QUrl& url) = 0;
    // Deletes the cookies of the engine's profile.
    virtual void deleteAllCookies() = 0;

protected:
    ~WebModule() = default;
};

// The module's file, in the folder of the executable, and its one entry
// point: extern "C" WebModule* tenmori_web_module().
inline constexpr char kWebModuleFile[] = "libtenmori_web.so";
inline constexpr char kWebModuleEntry[] = "tenmori_web_module";

}  // namespace tenmori
