/*
 * Connects the ids of the auto-delete screens with factories that create their window controllers.
 * The shared table is reached through autoDeleteScreens, while registerAutoDeleteScreens fills
 * whichever table it is given, so a screen can be opened from the shared one only after that has
 * been filled.
 */
#include "autodelete/AutoDeleteScreens.h"

#include "autodelete/QVDZARN0140WindowController.h"
#include "autodelete/QVDZARN0150WindowController.h"
#include "autodelete/QVDZARN0200WindowController.h"
#include "autodelete/QVDZARN0210WindowController.h"
#include "autodelete/QVDZARN0220WindowController.h"
#include "autodelete/QVDZARN0230WindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

FormFactories& autoDeleteScreens() {
    // Created empty at the first call and then kept, so callers share the same registrations.
    static FormFactories table;
    return table;
}

void registerAutoDeleteScreens(FormFactories& screens) {
    // The factory runs when a screen is made, so a new controller is created for each opening.
    screens.set(autodelete::kFormMailNotice, [] { return makeShared<QVDZARN0200WindowController>(); });
    screens.set(autodelete::kScreenCsvDestination, [] { return makeShared<QVDZARN0140WindowController>(); });
    screens.set(autodelete::kScreenCsvConfirm, [] { return makeShared<QVDZARN0150WindowController>(); });
    screens.set(autodelete::kScreenRecipientPicker, [] { return makeShared<QVDZARN0210WindowController>(); });
    screens.set(autodelete::kScreenAddressRegistration, [] { return makeShared<QVDZARN0220WindowController>(); });
    screens.set(autodelete::kScreenRecipientInput, [] { return makeShared<QVDZARN0230WindowController>(); });
}

}  // namespace tenmori
