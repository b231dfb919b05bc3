#include "app/Forms.h"

#include "browser/QVDFolderListWindowController.h"
#include "shell/FormFactories.h"
#include "shell/FormIds.h"
#include "shell/QVDFoldersWindowController.h"
#include "shell/QVDImageAuthLoginWindowController.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/QVDTerminalAuthKeyInputWindowController.h"
#include "shell/web/QVDZARA0180WindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

void registerForms(FormFactories& forms) {
    // Each screen library adds its windows here as they are built.
    forms.set(kFormLogin, [] { return makeShared<QVDLoginWindowController>(); });
    forms.set(kFormFolders, [] { return makeShared<QVDFoldersWindowController>(); });
    forms.set(kFormImageAuthLogin, [] { return makeShared<QVDImageAuthLoginWindowController>(); });
    forms.set(kFormTerminalAuthKeyInput, [] { return makeShared<QVDTerminalAuthKeyInputWindowController>(); });
    forms.set(kScreenTermsAgreement, [] { return makeShared<QVDZARA0180WindowController>(); });
    forms.set(kFormFolderList, [] { return makeShared<QVDFolderListWindowController>(); });

    // The screens the browser opens by form id (browser/state/FormTable.h)
    // are registered with its own table as they are built, for example
    //   ChildScreenFactories& browserForms = ChildScreenFactories::shared();
    //   browserForms.set(browser::kFormAbout, {[] { return makeShared<QVDAboutWindowController>(); }});
}

}  // namespace tenmori
