#include "protocol/EndpointSupport.h"

#include <cerrno>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {

int normalizeText(std::string* out, const char* text, ErrorInfo* errorInfo) {
    if (out == nullptr) return kErrBadArgument;
    out->clear();
    if (text == nullptr) return kOk;
    int rc = kOk;
    const std::unique_ptr<char[]> normalized =
        mallocUnicodeToUtf8(&rc, text, std::char_traits<char>::length(text), errorInfo);
    if (!normalized) return rc != kOk ? rc : kErrNoMemory;
    out->assign(normalized.get());
    return kOk;
}

EndpointRequest sessionRequest(const char* name, const char* method, const char* apiPath, std::string pathAndQuery,
                               const char* sessionId, ReportShape report) {
    EndpointRequest request;
    request.name = name;
    request.method = method;
    request.apiPath = apiPath;
    request.pathAndQuery = std::move(pathAndQuery);
    request.sessionId = sessionId;
    request.report = report;
    return request;
}

int storeDownloadedPart(BinaryData* data, const EndpointReply& reply, const char* function, bool withErrno) {
    const int64_t announced = reply.header.getFileSize();
    const auto received = static_cast<int64_t>(reply.body.size());
    const char* type = reply.header.getContentType();
    if (type == nullptr || *type == '\0' || announced != received) {
        const int err = errno;
        if (withErrno) {
            writeErrorLogWithThreeIntegers(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr,
                                           "fileSize", announced, "allSize", received, "errno", err);
        } else {
            writeErrorLogWithTwoIntegers(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr,
                                         "fileSize", announced, "allSize", received);
        }
        return kErrSystem;
    }
    data->setBinary(reply.body.data(), reply.body.size());
    data->setSize(reply.body.size());
    return kOk;
}

}  // namespace tenmori
