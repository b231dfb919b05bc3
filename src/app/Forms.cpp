#include "app/Forms.h"

#include "shell/FormFactories.h"
#include "shell/FormIds.h"
#include "shell/QVDFoldersWindowController.h"
#include "shell/QVDLoginWindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

void registerForms(FormFactories& forms) {
    // Each screen library adds its windows here as they are built.
    forms.set(kFormLogin, [] { return makeShared<QVDLoginWindowController>(); });
    forms.set(kFormFolders, [] { return makeShared<QVDFoldersWindowController>(); });
}

}  // namespace tenmori
