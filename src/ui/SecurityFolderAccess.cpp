/*
 * Fetches the user's current information anew on each call instead of reading the login's copy,
 * and sends a failed request through the session's end steps.
 */
#include "ui/SecurityFolderAccess.h"

#include <cerrno>

#include "api/ApiSession.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/SessionEnd.h"

namespace tenmori {

int checkSecurityFolderAccess(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData,
                              const SessionIds& ids) {
    // A local record takes the answer, so `loginData` is not overwritten here; it only goes on to
    // endSessionAfter.
    LoginData answer;
    const int rc = api::getUserInfo(&answer, connectSettings, clientData, ids.sessionId.c_str());
    if (rc != kOk) return endSessionAfter(rc, connectSettings, clientData, loginData, ids);
    if (answer.getSecurityFolderAccess() != '1') {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSecurityAreaRestricted), nullptr, "errno", errno);
        return kErrSecurityAreaRestricted;
    }
    return kOk;
}

}  // namespace tenmori
