#pragma once

// What the MyNumber endpoints share: their status rows and the set-up of a
// call, and the check of a file the service sends.

#include <span>
#include <string>
#include <vector>

#include "core/ResultCodes.h"
#include "protocol/Endpoint.h"
#include "protocol/EndpointSupport.h"
#include "protocol/Transmission.h"

namespace tenmori {

class BinaryData;

// A 409 row of the MyNumber endpoints: the service's error code gives
// `result` for the operations in the mask `operations`.
struct ConflictRow {
    int errorCode;
    int result;
    unsigned operations;
};

// One call of a MyNumber endpoint: session headers, report shape B, a form
// content type, and the status map every MyNumber endpoint keeps: the
// operation's 409 rows, 401 with error code 10 (1009), 4 (1132) and 67
// (1133), 503 (9006); everything else (404 and 407 included) is 9003. Not
// copied or moved: the request points into it.
class MyNumberCall {
public:
    MyNumberCall(const char* name, const char* method, const char* apiPath, const char* sessionId, int timeout,
                 std::span<const ConflictRow> conflicts, unsigned operation);
    ~MyNumberCall();  // the body is wiped: it may hold personal data or a password
    MyNumberCall(const MyNumberCall&) = delete;
    MyNumberCall& operator=(const MyNumberCall&) = delete;

    // A form or other text body, held by the call.
    void setBody(std::string text);

    // Sends the call; the result of the endpoint sequence.
    int send(Transmission& transmission) {
        EndpointReply reply;
        return transmission.callEndpoint(request, &reply);
    }
    // Sends the call and hands a 200 body to `scanner` with `record`.
    template <class Record>
    int send(Transmission& transmission, int (*scanner)(Record*, const char*), Record* record) {
        EndpointReply reply;
        const int rc = transmission.callEndpoint(request, &reply);
        return rc != kOk ? rc : scanner(record, reply.body.c_str());
    }

    EndpointRequest request;

private:
    std::vector<StatusRow> rows_;
    std::string body_;
};

// The bytes of a 200 reply that carries a CSV output, into `data`, exactly
// as served: only when the reply has a Content-Type (the outputs do not
// compare "X-QVD-File-Size"). Otherwise 9003, `data` unchanged, and one
// line with "fileSize", "allSize" and "errno".
int storeOutputFile(BinaryData* data, const EndpointReply& reply, const char* function);

}  // namespace tenmori
