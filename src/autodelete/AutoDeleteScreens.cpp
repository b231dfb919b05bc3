#include "autodelete/AutoDeleteScreens.h"

#include "autodelete/QVDZARN0200WindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

FormFactories& autoDeleteScreens() {
    static FormFactories table;
    return table;
}

void registerAutoDeleteScreens(FormFactories& screens) {
    screens.set(autodelete::kFormMailNotice, [] { return makeShared<QVDZARN0200WindowController>(); });
    // The recipient screens join here as they are built.
}

}  // namespace tenmori
