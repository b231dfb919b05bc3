/*
 * Checks the arguments of the session calls and runs one `Transmission` method for each of them
 * under `callWithRetries`. A call that fails its check returns `kErrBadArgument` before the frame
 * is entered, so no request goes out. The frame gets the path and the HTTP method from here and
 * runs the lambda once per try; the code the lambda returns decides whether another try follows.
 * The session id is handed in by the caller and not kept here, so a login has to succeed before
 * the calls that ask for one.
 */
#include "api/ApiSession.h"
#include "core/ResultCodes.h"

#include "core/Log.h"
#include "core/Messages.h"
#include "protocol/ServicePaths.h"
#include "storage/ConnectSettings.h"

namespace tenmori::api {
namespace {

// The service type whose line cannot reach the login service on a
// communication failure: the login stops with this code.
constexpr char kOfficeNetworkAuthMode = '3';

}  // namespace

// Changes the result inside the lambda, not after the frame has returned: in mode '3' a
// communication error becomes `kErrOfficeNetworkLogin`, a code that asks for no further try. In
// other modes the endpoint's code passes unchanged.
int imageAuthLogin(LoginData* loginData, ConnectSettings* connectSettings, ClientData* clientData, const char* loginId,
                   const char* password, const char* imageId, const char* imageAnswer) {
    // `given` is used for the id and password, where the session ids below go through `present`.
    // The captcha arguments stay out of the check because a login without the captcha leaves them
    // null.
    if (!given(loginData) || !given(connectSettings, clientData) || !given(loginId, password)) {
        return kErrBadArgument;
    }
    const CallSpec spec{servicepaths::kImageAuthLoginPath, "POST", kLoginTries};
    return callWithRetries(connectSettings, clientData, spec, [&](Transmission& t) {
        const int rc = t.imageAuthLogin(loginData, loginId, password, imageId, imageAnswer);
        // The mode is looked at only after a communication error, so any other failure in mode '3'
        // keeps its own code.
        if (isCommunicationError(rc) && connectSettings->getAuthMode() == kOfficeNetworkAuthMode) {
            writeErrorLog(__FILE__, "imageAuthLogin", __LINE__, getErrorMessage(kErrOfficeNetworkLogin));
            return kErrOfficeNetworkLogin;
        }
        return rc;
    });
}

// The image id obtained here goes back to the service through `imageAuthLogin`, together with the
// typed answer.
int imageAuthImageId(ImageAuthData* imageAuth, ConnectSettings* connectSettings, ClientData* clientData) {
    if (!given(imageAuth) || !given(connectSettings, clientData)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kImageAuthImageIdPath, "GET"},
                           [&](Transmission& t) { return t.imageAuthImageId(imageAuth); });
}

int getUserInfo(LoginData* loginData, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    if (!given(loginData) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    // 1006 (provisional registration) is no communication error: it ends the tries.
    return callWithRetries(connectSettings, clientData, {servicepaths::kUserInfoPath, "GET"},
                           [&](Transmission& t) { return t.getUserInfo(loginData, sessionId); });
}

int logout(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    if (!given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    // `checkLogin` uses the same path; the HTTP method alone tells ending a session (DELETE) from
    // asking about it (GET).
    return callWithRetries(connectSettings, clientData, {servicepaths::kLoginPath, "DELETE"},
                           [&](Transmission& t) { return t.logout(sessionId); });
}

int checkLogin(char* loggedIn, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    if (!given(loggedIn) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kLoginPath, "GET"},
                           [&](Transmission& t) { return t.checkLogin(loggedIn, sessionId); });
}

int authTerminal(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* terminalKey) {
    if (!given(connectSettings, clientData) || !present(sessionId, terminalKey)) return kErrBadArgument;
    // `connectSettings` goes to the endpoint as well as to the frame, because the issued id is
    // written into it.
    return callWithRetries(connectSettings, clientData, {servicepaths::kTerminalPath, "POST"},
                           [&](Transmission& t) { return t.authTerminal(connectSettings, sessionId, terminalKey); });
}

int getTerminalList(TerminalList* terminalList, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, int limit, int64_t offset) {
    if (!given(terminalList) || !given(connectSettings, clientData) || !present(sessionId)) {
        return kErrBadArgument;
    }
    // `limit` and `offset` go to the endpoint as they come; the check above covers the pointers
    // and the session id.
    return callWithRetries(connectSettings, clientData, {servicepaths::kTerminalListPath, "GET"},
                           [&](Transmission& t) { return t.getTerminalList(terminalList, sessionId, limit, offset); });
}

int setAgreement(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData,
                 const char* sessionId) {
    if (!given(connectSettings, clientData) || !given(loginData) || !present(sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAgreementPath, "POST"},
                           [&](Transmission& t) { return t.setAgreement(loginData, sessionId); });
}

int setEmail(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData, const char* email,
             const char* sessionId) {
    if (!given(connectSettings, clientData) || !given(loginData) || !present(email, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kEmailPath, "POST"},
                           [&](Transmission& t) { return t.setEmail(loginData, email, sessionId); });
}

}  // namespace tenmori::api
