// Session and terminal endpoints: login, captcha, user information, logout,
// session check, terminal registration and the terminal list.
#include <cerrno>
#include <new>
#include <string>

#include "core/ImageAuthData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/TerminalList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/SessionScanners.h"
#include "scan/SingleValueScanners.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

// A refused login. 401 with error code 4 or 67 is a refused login here too,
// and every status without a row is 1001.
constexpr StatusRow kLoginRows[] = {
    {401, 10, 1009},
    {401, 12, 1010},
    {401, 39, 1002},
    {401, 40, 1003},
    {401, 41, kErrLoginLocked},
    {401, 140, 3303},
    {401, 141, 3299},
    {401, 142, 3304},
    {401, 156, kErrLineAuthPendingUser},
    {407, kAnyErrorCode, 1068},
    {409, 30, 1005},
    {409, 31, 1005},
    {503, kAnyErrorCode, 9006},
};
// 140 is not logged; 156 is logged once its authority is known.
constexpr StatusRow kLoginQuietRows[] = {{401, 140, 0}, {401, 156, 0}};

constexpr StatusRow kUserInfoRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 7, 1006},
    {409, 31, 1005},
};
// A provisional registration is an answer, not a failure worth a line.
constexpr StatusRow kUserInfoQuietRows[] = {{409, 7, 0}};

// Every other answer is logged as 9003 (a missing session included) and still ends the session here.
constexpr StatusRow kLogoutRows[] = {{407, kAnyErrorCode, 1068}, {409, 31, 1005}};
// Answers that say the session has ended already.
constexpr StatusRow kLogoutQuietRows[] = {{401, 3, 0}, {401, 4, 0}, {401, 67, 0}, {409, 7, 0}};

constexpr StatusRow kCheckLoginRows[] = {{407, kAnyErrorCode, 1068}};
constexpr StatusRow kCheckLoginQuietRows[] = {{409, 7, 0}};

// Terminal registration: 401 and 407 are 9003 here; 409 42 and 67 end the session.
constexpr StatusRow kAuthTerminalRows[] = {
    {404, kAnyErrorCode, 1106}, {409, 31, 1005}, {409, 42, 1132}, {409, 65, 1009}, {409, 66, 3306}, {409, 67, 1133},
    {503, kAnyErrorCode, 9006},
};
constexpr StatusRow kTerminalListRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 31, 1005},
    {409, 65, 1009},
    {503, kAnyErrorCode, 9006},
};

bool isStatus(const EndpointReply& reply, int status, int errorCode) {
    return reply.header.getStatusCode() == status && reply.header.getErrorCode() == errorCode;
}

}  // namespace

int Transmission::imageAuthLogin(LoginData* loginData, const char* loginId, const char* password, const char* imageId,
                                 const char* imageAnswer) {
    if (loginData == nullptr || loginId == nullptr || password == nullptr) return kErrBadArgument;
    std::string body;
    return guarded(
        [&] {
            EndpointRequest request;
            request.name = "imageAuthLogin";
            request.method = "POST";
            request.apiPath = servicepaths::kImageAuthLoginPath;
            request.pathAndQuery = request.apiPath;
            request.headers = HeaderShape::None;
            request.statusMap.parts = {kLoginRows};
            request.statusMap.fallback = 1001;
            request.quietRows = kLoginQuietRows;
            request.report = ReportShape::A;

            // Built by hand rather than with FormText so that the password can be wiped afterwards.
            body = "login_id=";
            int rc = getSendEncodedData(&body, loginId);
            body += "&password=";
            if (rc == kOk) rc = getSendEncodedData(&body, password);
            if (rc != kOk) {
                wipeString(body);
                return rc;
            }
            if (imageId != nullptr) body += "&image_id=" + encodeValue(imageId);
            if (imageAnswer != nullptr) body += "&image_authentication=" + encodeValue(imageAnswer);
            request.body = &body;

            EndpointReply reply;
            rc = callEndpoint(request, &reply);
            wipeString(body);
            if (rc == kOk) {
                loginData->setSessionId(reply.header.getSessionId());
                rc = parseImageAuthLoginXml(loginData, reply.body.c_str());
                if (rc == kOk && connectSettings_ != nullptr) connectSettings_->setAccountId(loginData->getAccountId());
                return rc;
            }
            if (isStatus(reply, 401, 41)) {
                loginData->setAccountReleaseTime(reply.header.getAccountReleaseTime());
                loginData->setAccountRemainingTime(reply.header.getAccountRemainingTime());
            } else if (isStatus(reply, 401, 156)) {
                // Line authentication not permitted yet: an administrator is told
                // how to permit it, anybody else to ask an administrator.
                std::string authority;
                parseImageAuthLoginErrorXml(&authority, reply.body.c_str());
                if (authority == "0") {
                    writeInfoLogWithTwoIntegers(__FILE__, "imageAuthLogin", __LINE__,
                                                getInfoMessage(kErrLineAuthPendingAdministrator), nullptr, "statusCode",
                                                401, "errorCode", 156);
                    return kErrLineAuthPendingAdministrator;
                }
                writeErrorLogWithTwoIntegers(__FILE__, "imageAuthLogin", __LINE__,
                                             getErrorMessage(kErrLineAuthPendingUser), nullptr, "statusCode", 401,
                                             "errorCode", 156);
            }
            return rc;
        },
        [&] { wipeString(body); });
}

int Transmission::imageAuthImageId(ImageAuthData* imageAuth) {
    if (imageAuth == nullptr) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("imageAuthImageId", "GET", servicepaths::kImageAuthImageIdPath,
                                                 servicepaths::kImageAuthImageIdPath, nullptr, ReportShape::A);
        request.headers = HeaderShape::None;
        request.statusMap.parts = {kMaintenanceRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseImageAuthImageIdXml(imageAuth, reply.body.c_str());
        });
    });
}

int Transmission::getUserInfo(LoginData* loginData, const char* sessionId) {
    if (loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("getUserInfo", "GET", servicepaths::kUserInfoPath,
                                                 servicepaths::kUserInfoPath, sessionId, ReportShape::B);
        request.statusMap.parts = {kUserInfoRows, kCommonStatusRows};
        request.quietRows = kUserInfoQuietRows;
        return callAndRead(*this, request,
                           [&](const EndpointReply& reply) { return parseUserInfoXml(loginData, reply.body.c_str()); });
    });
}

int Transmission::logout(const char* sessionId) {
    if (sessionId == nullptr) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("logout", "DELETE", servicepaths::kLoginPath, servicepaths::kLoginPath,
                                                 sessionId, ReportShape::A);
        request.statusMap.parts = {kLogoutRows, kCommonStatusRows};
        request.quietRows = kLogoutQuietRows;
        EndpointReply reply;
        const int rc = callEndpoint(request, &reply);
        // No answer, or maintenance: the session may still be open on the service.
        if (rc != kOk && (reply.header.getStatusCode() == 0 || rc == kErrMaintenance)) return rc;
        if (connectSettings_ != nullptr) connectSettings_->setAccountId("");
        return kOk;
    });
}

int Transmission::checkLogin(char* loggedIn, const char* sessionId) {
    if (loggedIn == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("checkLogin", "GET", servicepaths::kLoginPath,
                                                 servicepaths::kLoginPath, sessionId, ReportShape::Plain);
        request.statusMap.parts = {kCheckLoginRows, kCommonStatusRows};
        request.quietRows = kCheckLoginQuietRows;
        EndpointReply reply;
        const int rc = callEndpoint(request, &reply);
        const int status = reply.header.getStatusCode();
        if (rc == kOk || isStatus(reply, 409, 7)) {  // a provisional registration is logged in
            *loggedIn = 1;
            return kOk;
        }
        if (rc == kErrTerminalKeyInvalid || rc == kErrAccountSuspended) {
            // The session cannot be used any more; the caller ends it.
            *loggedIn = 0;
            return rc;
        }
        if (status == 0) return rc;  // no answer: nothing is known
        *loggedIn = 0;
        // The service no longer knows the session, or the proxy refused the
        // check (its failure is in the log): not logged in, and nothing to retry.
        if (status == 401 || status == 409 || status == 407) return kOk;
        return rc;  // maintenance or a failure of the service: not logged in, and not a success
    });
}

int Transmission::authTerminal(ConnectSettings* connectSettings, const char* sessionId, const char* terminalKey) {
    if (connectSettings == nullptr || !present(sessionId) || !present(terminalKey)) return kErrBadArgument;
    std::string body;
    return guarded(
        [&] {
            EndpointRequest request = sessionRequest("authTerminal", "POST", servicepaths::kTerminalPath,
                                                     servicepaths::kTerminalPath, sessionId, ReportShape::B);
            request.headers = HeaderShape::SessionOnly;
            request.statusMap.parts = {kAuthTerminalRows};
            body = "terminal_key=" + encodeValue(terminalKey);
            request.body = &body;
            EndpointReply reply;
            int rc = callEndpoint(request, &reply);
            wipeString(body);
            if (rc == kOk) rc = parseAuthTerminalXml(connectSettings, reply.body.c_str());
            wipeString(reply.body);
            return rc;
        },
        [&] { wipeString(body); });
}

int Transmission::getTerminalList(TerminalList* terminalList, const char* sessionId, int limit, int64_t offset) {
    if (terminalList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        query.add("limit", limitText(limit)).add("offset", nonNegativeText(offset));
        EndpointRequest request = sessionRequest("getTerminalList", "GET", servicepaths::kTerminalListPath,
                                                 std::string(servicepaths::kTerminalListPath) + "?" + query.text(),
                                                 sessionId, ReportShape::B);
        request.headers = HeaderShape::SessionOnly;
        request.statusMap.parts = {kTerminalListRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseTerminalListXml(terminalList, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
