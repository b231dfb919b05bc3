#pragma once

#include <atomic>

#include "core/ResultCodes.h"

namespace tenmori {

class QVDWindowController;

// The result codes that end the session: maintenance, a terminal key that
// is no longer valid, a suspended account.
constexpr bool endsSession(int code) {
    return code == kErrMaintenance || code == kErrTerminalKeyInvalid || code == kErrAccountSuspended;
}

// Shows a failure as every screen does: maintenance (9006) unless the
// forced-logout flag is set (whoever set it has told the user already),
// any other non-zero code always; 0 and kScreenKept (a screen kept for a
// change's answer, brought to the front) show nothing.
void displayResultCode(int code, const std::atomic<bool>* forceLogout);

// The error rule of every screen, for a result of an operation it started
// or a worker reported: the code is shown (displayResultCode with the
// screen's forced-logout flag); then a session-ending code closes the
// screen with the parent-close flag and open-form id 5, and true is given.
// Any other code leaves the screen open (false). GUI thread.
bool applyErrorRule(QVDWindowController* screen, int code);

}  // namespace tenmori
