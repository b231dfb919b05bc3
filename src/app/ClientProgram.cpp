#include "app/ClientProgram.h"

#include <QApplication>
#include <memory>
#include <utility>

#include "app/Forms.h"
#include "browser/ChildScreenFactories.h"
#include "platform/ui/FolderPicker.h"
#include "shell/ClientMain.h"
#include "ui/FormFactories.h"
#include "ui/QtTranslations.h"
#include "ui/web/WebEngineUse.h"

namespace tenmori {

int runClientProgram(int argc, char** argv, const ClientProgramSteps& steps) {
    // Before the application object exists: the web engine's switches (the
    // engine itself and its shared graphics context come with the first web
    // page) and the desktop's own file dialogs.
    prepareWebEngine();
    SystemFolderPicker::preferPortalDialogs();
    QApplication app(argc, argv);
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
