// Acceptance of the terms of use and registration of the e-mail address.
#include <new>
#include <string>

#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/SessionScanners.h"

namespace tenmori {
namespace {

// 404 and 407 are 9003 for both.
constexpr StatusRow kAgreementRows[] = {{401, 10, 1009}, {409, 31, 1005}};
// Both rows answer status 409, so the service's error code decides: 31 gives 1005 and 157 gives
// 3308.
constexpr StatusRow kEmailRows[] = {{409, 31, 1005}, {409, 157, 3308}};

}  // namespace

// The POST has no body of its own: the session id is all that the caller contributes to the
// request. A null loginData or an absent session id ends the call before anything is built, and
// the reply is parsed straight into loginData.
int Transmission::setAgreement(LoginData* loginData, const char* sessionId) {
    if (loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("setAgreement", "POST", servicepaths::kAgreementPath,
                                                 servicepaths::kAgreementPath, sessionId, ReportShape::B);
        request.statusMap.parts = {kAgreementRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSetAgreementXml(loginData, reply.body.c_str());
        });
    });
}

int Transmission::setEmail(LoginData* loginData, const char* email, const char* sessionId) {
    if (loginData == nullptr || !present(email) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText form;
        // A failure to add the address is returned here, before a request exists, so nothing is
        // sent.
        int rc = form.addText("email", email);
        if (rc != kOk) return rc;
        EndpointRequest request = sessionRequest("setEmail", "POST", servicepaths::kEmailPath, servicepaths::kEmailPath,
                                                 sessionId, ReportShape::B);
        request.statusMap.parts = {kEmailRows, kCommonStatusRows};
        // The request keeps a pointer to the form's text, so form has to outlive callEndpoint and
        // must not be changed before it returns.
        request.body = &form.text();
        EndpointReply reply;
        rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        return parseSetEmailXml(loginData, reply.body.c_str());
    });
}

}  // namespace tenmori
