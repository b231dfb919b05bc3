#pragma once

#include <QUrl>

#include "ui/web/WebModule.h"

class QWidget;

namespace tenmori {

// The client's web engine (the editor windows, the terms page) lives in the
// web module (WebModule.h), loaded only when the first web view is made.
// prepareWebEngine, called before the application object exists, gives the
// engine the switch it needs to run as root (its sandbox refuses to run
// there and would end the whole process); a setting made by the environment
// stays. The graphics context the web views share with the application's
// windows is made with the first web view, before the module is loaded.
void prepareWebEngine();

// A web view of `options`, a child of `parent` (a window of its own
// without one), trusting what the client's own connections trust (the CA
// file of the service configuration, when one is set); the web module is
// loaded first when it has not been. Null
// when the module cannot be loaded: the reason is logged, and the caller
// tells the user. GUI thread only.
QWidget* makeWebView(QWidget* parent, const WebViewOptions& options);
// Loads `url` into a view made by makeWebView.
void loadWebPage(QWidget* view, const QUrl& url);

// Whether the web module was loaded in this process (a web view was made).
bool webEngineInUse();

// What logout clears of the web engine: its cookies. The engine keeps them
// in memory only, so there is something to clear only when it ran in this
// process; otherwise nothing is done and the engine is not loaded for it.
void clearWebData();

}  // namespace tenmori
