// tenmori_web_probe: the client's start as far as its web pages go, in a
// process of its own that links no web engine (it loads the web module as
// the client does) and keeps the environment it is given (the test programs
// switch the engine's sandbox off for root; this one does not).
//
//   tenmori_web_probe [--browser-window] [--terms-page]
//
// Prepares the application as the client's start does, opens an editor
// window (launchSafari) and the terms page when asked, then clears the web
// data as logout does and runs the event loop a moment longer. Prints one
// line per fact and ends with 0; an engine that cannot run ends the process
// otherwise:
//   mapped at start: no|yes          the web engine's libraries in the process
//   shared context at start: no|yes  the graphics context web views share with
//                                    the application's windows
//   browser window: <result code>    0, or 1202 when no window opened
//   terms page: view|no view         whether the terms screen has its web view
//   mapped after the pages: no|yes
//   shared context after the pages: no|yes
//   mapped after logout: no|yes
//   shown: <code>                    each message box shown, in order
//   engine: in use|unused            whether the web module was loaded
#include <QApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "common/WebEngineLeaks.h"
#include "platform/ui/Prompter.h"
#include "shell/web/QVDZARA0180WindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWindowController.h"
#include "ui/web/QVDBrowserWindow.h"
#include "ui/web/WebEngineUse.h"

namespace {

// Whether a library of the web engine is mapped into this process.
const char* engineMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libQt6WebEngine") != std::string::npos) return "yes";
    }
    return "no";
}

// Whether the context that web views share with the application's windows
// is there (made also where no graphics can be had, as the application
// object would make it).
const char* sharedContext() { return QOpenGLContext::globalShareContext() != nullptr ? "yes" : "no"; }

bool asked(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // As the client's program starts (app/ClientProgram.cpp).
    tenmori::prepareWebEngine();
    QApplication app(argc, argv);
    tenmori::RecordingPrompter prompter;
    tenmori::ScopedPrompter prompts(prompter);
    std::printf("mapped at start: %s\n", engineMapped());
    std::printf("shared context at start: %s\n", sharedContext());

    // The addresses are never reached: the engine starts all the same.
    std::shared_ptr<tenmori::QVDBrowserWindow> window;
    if (asked(argc, argv, "--browser-window")) {
        auto opener = tenmori::makeShared<tenmori::QVDWindowController>();
        int result = -1;
        qint64 number = 0;
        window = opener->launchSafari(&result, &number, "https://127.0.0.1:9/edit");
        std::printf("browser window: %d\n", result);
    }
    std::shared_ptr<tenmori::QVDZARA0180WindowController> terms;
    if (asked(argc, argv, "--terms-page")) {
        terms = tenmori::makeShared<tenmori::QVDZARA0180WindowController>();
        terms->window()->show();
        std::printf("terms page: %s\n", terms->wbMessage != nullptr ? "view" : "no view");
    }
    std::printf("mapped after the pages: %s\n", engineMapped());
    std::printf("shared context after the pages: %s\n", sharedContext());

    // Logout.
    tenmori::clearWebData();
    std::printf("mapped after logout: %s\n", engineMapped());

    // The engine's processes come up meanwhile; the windows go before the
    // loop ends, so that they are really deleted.
    QTimer::singleShot(1500, &app, [&window, &terms] {
        if (window != nullptr) window->terminate();
        window.reset();
        if (terms != nullptr) terms->window()->close();
        terms.reset();
    });
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const int code : prompter.codes()) std::printf("shown: %d\n", code);
    std::printf("engine: %s\n", tenmori::webEngineInUse() ? "in use" : "unused");
    return status;
}
