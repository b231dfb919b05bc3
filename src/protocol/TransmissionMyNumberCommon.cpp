/*
 * Prepares the calls of the MyNumber endpoints and stores the files they return. The constructor
 * reduces the given conflict table to the rows of one operation, and the request's status map then
 * refers to that list, so it must not change afterwards. The path starts out empty: a caller sets
 * pathAndQuery, then the body if there is one, and only then sends.
 */
#include "protocol/TransmissionMyNumberCommon.h"

#include <cerrno>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"

namespace tenmori {

MyNumberCall::MyNumberCall(const char* name, const char* method, const char* apiPath, const char* sessionId,
                           int timeout, std::span<const ConflictRow> conflicts, unsigned operation) {
    for (const ConflictRow& row : conflicts) {
        // With operation 2, a row whose mask is 0xF is kept and one whose mask is 1 is skipped.
        if ((row.operations & operation) != 0) rows_.push_back(StatusRow{409, row.errorCode, row.result});
    }
    rows_.push_back(StatusRow{401, 10, 1009});  // the plan does not allow this authentication
    request = sessionRequest(name, method, apiPath, std::string(), sessionId, ReportShape::B);
    request.streamTimeout = timeout;
    request.readTimeout = timeout;
    request.statusMap.parts = {rows_, kCommonStatusRows};
}

MyNumberCall::~MyNumberCall() { wipeString(body_); }

void MyNumberCall::setBody(std::string text) {
    body_ = std::move(text);
    request.body = &body_;
}

int storeOutputFile(BinaryData* data, const EndpointReply& reply, const char* function) {
    const char* contentType = reply.header.getContentType();
    if (contentType == nullptr || *contentType == '\0') {
        writeErrorLogWithThreeIntegers(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr, "fileSize",
                                       reply.header.getFileSize(), "allSize", static_cast<int64_t>(reply.body.size()),
                                       "errno", errno);
        return kErrSystem;
    }
    data->setBinary(reply.body.data(), reply.body.size());
    data->setSize(reply.body.size());
    return kOk;
}

}  // namespace tenmori
