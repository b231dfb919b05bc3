/*
 * Sends one failure either to the caller's error record or to the log, never to both, and names
 * the request by API path and method or else by URL.
 */
#include "protocol/RequestReport.h"

#include <cerrno>

#include "core/ErrorInfo.h"
#include "core/Messages.h"

namespace tenmori {

void reportRequestFailure(const char* sourcePath, const char* functionName, int line, int code,
                          const RequestLabel& label, int err) {
    // Read before any other call can change errno. An explicit 0 is kept and reported as 0.
    if (err == -1) err = errno;
    if (label.errorInfo != nullptr) {
        label.errorInfo->setError(code, sourcePath, functionName, line, nullptr);
        // A path without a method is not enough; the URL is used then.
        if (label.hasApi()) {
            label.errorInfo->setApiUri(label.apiPath);
            label.errorInfo->setApiMethod(label.method);
        } else {
            label.errorInfo->setUrl(label.url);
        }
        label.errorInfo->setErrno(err);
        return;
    }
    if (label.hasApi()) {
        writeErrorLogWithTwoStringsAndInteger(sourcePath, functionName, line, getErrorMessage(code), nullptr, "apiUri",
                                              label.apiPath, "apiMethod", label.method, "errno", err);
    } else {
        writeErrorLogWithStringAndInteger(sourcePath, functionName, line, getErrorMessage(code), nullptr, "url",
                                          label.url, "errno", err);
    }
}

}  // namespace tenmori
