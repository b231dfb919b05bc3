#include "app/Forms.h"

#include "shell/FormFactories.h"

namespace tenmori {

void registerForms(FormFactories& forms) {
    // Each screen library adds its windows here as they are built:
    //   forms.set(kFormLogin, [] { return makeShared<QVDLoginWindowController>(); });
    (void)forms;
}

}  // namespace tenmori
