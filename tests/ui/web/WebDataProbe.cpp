// tenmori_webdata_probe: what the client does with its web engine from start
// to logout, in a process of its own with the environment it is given (the
// test programs switch the engine's sandbox off for root; this one does not).
//
//   tenmori_webdata_probe [--with-window]
//
// Prepares the engine as the client's start does, opens an editor window
// when asked, then clears the web data as logout does and runs the event
// loop a moment longer. Prints "engine: in use" or "engine: unused" and
// ends with 0; an engine that cannot run ends the process otherwise.
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/WebEngineLeaks.h"
#include "ui/web/QVDBrowserWindow.h"
#include "ui/web/WebEngineUse.h"

int main(int argc, char** argv) {
    tenmori::prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::shared_ptr<tenmori::QVDBrowserWindow> window;
    if (argc > 1 && std::strcmp(argv[1], "--with-window") == 0) {
        // An address that is never reached: the engine starts all the same.
        window = tenmori::QVDBrowserWindow::open(QUrl(QStringLiteral("https://127.0.0.1:9/edit")));
    }
    // Logout.
    tenmori::clearWebData();
    // The engine's processes come up meanwhile; the window goes before the
    // loop ends, so that it is really deleted.
    QTimer::singleShot(1500, &app, [&window] {
        if (window != nullptr) window->terminate();
        window.reset();
    });
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    const int status = app.exec();
    std::printf("engine: %s\n", tenmori::webEngineInUse() ? "in use" : "unused");
    return status;
}
