/*
 * Shows result codes to the user and closes the screen when a code ends the session. A maintenance
 * code that the forced-logout flag keeps silent still closes the screen, because applyErrorRule
 * checks endsSession separately.
 */
#include "ui/ErrorRule.h"

#include "ui/QVDCommon.h"
#include "ui/QVDWindowController.h"

namespace tenmori {

void displayResultCode(int code, const std::atomic<bool>* forceLogout) {
    if (code == kOk || code == kScreenKept) return;
    if (code == kErrMaintenance && forceLogout != nullptr && forceLogout->load()) return;
    QVDCommon::displayError(code);
}

bool applyErrorRule(QVDWindowController* screen, int code) {
    if (screen == nullptr) return false;
    displayResultCode(code, screen->forceLogout());
    if (!endsSession(code)) return false;
    screen->closeSelf(true, QVDWindowController::kOpenFormIdLogin);
    return true;
}

}  // namespace tenmori
