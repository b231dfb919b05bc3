/*
 * Ends a refused session locally and on the service, for two result codes only. Each step is
 * skipped when the objects it needs are null, so callers may pass what they have.
 */
#include "browser/SessionEndSteps.h"

#include <string>

#include "api/ApiSession.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"

namespace tenmori::browser {

void runSessionEndSteps(int resultCode, ConnectSettings* connectSettings, ClientData* clientData,
                        LoginData* loginData) {
    if (resultCode != kErrTerminalKeyInvalid && resultCode != kErrAccountSuspended) return;
    if (resultCode == kErrTerminalKeyInvalid && connectSettings != nullptr) {
        connectSettings->setTerminalAuthId("");
        connectSettings->save();
    }
    if (loginData == nullptr) return;
    // A null id becomes an empty text, which skips the logout request but not the log line or the
    // clearing.
    const std::string sessionId = loginData->getSessionId() == nullptr ? "" : loginData->getSessionId();
    if (connectSettings != nullptr && clientData != nullptr && !sessionId.empty()) {
        api::logout(connectSettings, clientData, sessionId.c_str());
    }
    writeInfoLogWithTwoStrings(TM_LOG_HERE, getInfoMessage(1002), loginData->getLoginId(), "loginId",
                               loginData->getLoginId(), "accountId", loginData->getAccountId());
    // Comes last because the logout and the log line need the ids held in the login data.
    loginData->clear();
}

}  // namespace tenmori::browser
