#include "app/ClientProgram.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/Forms.h"
#include "browser/ChildScreenFactories.h"
#include "platform/DisplayPlatform.h"
#include "platform/ui/FolderPicker.h"
#include "shell/ClientMain.h"
#include "ui/FormFactories.h"
#include "ui/QtTranslations.h"
#include "ui/web/WebEngineUse.h"

namespace tenmori {

int runClientProgram(int argc, char** argv, const ClientProgramSteps& steps) {
    // Where the windows go comes first: without a display the client says
    // so and ends, rather than Qt aborting it.
    const DisplayPlatform display = chooseDisplayPlatform(
        DisplayEnvironment::current(), [](const std::string& x) { return probeXServer(x); },
        [](const std::string& wayland, const std::string& runtimeDir) {
            return probeWaylandCompositor(wayland, runtimeDir);
        });
    if (!display.problem.empty()) {
        std::fprintf(stderr, "tenmori: %s\n", display.problem.c_str());
        return 1;
    }
    // Before the application object exists: the web engine's switches (the
    // engine itself and its shared graphics context come with the first web
    // page) and the desktop's own file dialogs.
    prepareWebEngine();
    SystemFolderPicker::preferPortalDialogs();
    // A platform chosen for the client is its own: set while the application
    // object is made (in place of none, or of the user's list), so that the
    // programs it opens (files, pages) run on the user's own choice.
    const QByteArray usersChoice = qgetenv("QT_QPA_PLATFORM");
    if (!display.platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.platform));
    QApplication app(argc, argv);
    if (!display.platform.empty()) {
        if (usersChoice.isEmpty()) {
            qunsetenv("QT_QPA_PLATFORM");
        } else {
            qputenv("QT_QPA_PLATFORM", usersChoice);
        }
    }
    QApplication::setApplicationName(QStringLiteral("tenmori"));
    // Qt's own dialogs speak the client's language.
    installQtTranslations();

    if (steps.prepare) steps.prepare();
    QVDAppDelegate::Services services;
    services.forms = std::make_shared<FormFactories>();
    // The web engine's cookies go at every logout.
    services.deleteCookies = [] { clearWebData(); };
    registerForms(*services.forms);
    registerServices(services);
    registerBrowserScreens(ChildScreenFactories::shared());
    return runClient(app, std::move(services), steps.started);
}

}  // namespace tenmori
