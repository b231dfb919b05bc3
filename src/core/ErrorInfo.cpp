/*
 * Keeps the details of one failure and turns them into a single error line of the log. setError
 * stores the code and the place, the setters in the header add context such as a path or a
 * request, and writeLog picks the pairs that fit what was set.
 */
#include "core/ErrorInfo.h"

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Messages.h"

namespace tenmori {

void ErrorInfo::clear() { *this = ErrorInfo(); }

// Leaves path, request and errno fields as they are, so a reused record needs clear() first, or
// old context joins the new failure.
void ErrorInfo::setError(int code, const char* sourcePath, const char* functionName, int line, const char* loginId) {
    code_ = code;
    line_ = line;
    sourcePath_.set(sourcePath);
    functionName_.set(functionName);
    loginId_.set(loginId);
}

void ErrorInfo::writeLog() const {
    // Up to nine pairs, in the fixed order below; empty values are left out
    // by the writer itself.
    std::vector<std::pair<const char*, std::string>> pairs;
    if (filepath_.present()) {
        pairs.emplace_back("filepath", filepath_.str());
        pairs.emplace_back("fileSize", std::to_string(static_cast<long long>(fileSize_)));
        if (parentId_.present()) {
            pairs.emplace_back("parentId", parentId_.str());
            if (statusCode_ != 0) {
                pairs.emplace_back("statusCode", std::to_string(statusCode_));
                pairs.emplace_back("errorCode", std::to_string(errorCode_));
            }
        }
    }
    if (apiUri_.present() && apiMethod_.present()) {
        pairs.emplace_back("apiUri", apiUri_.str());
        pairs.emplace_back("apiMethod", apiMethod_.str());
    } else if (url_.present()) {
        pairs.emplace_back("url", url_.str());
    }
    // -1 stands for "not set", so an errno of 0 would still be logged.
    if (errno_ != -1) pairs.emplace_back("errno", std::to_string(errno_));
    if (lastError_ != -1) pairs.emplace_back("lastError", std::to_string(lastError_));

    // Five file pairs, two for the API (or one url) and two error numbers make nine at most; a
    // tenth pair would be dropped here. `v` points into `pairs`, which must stay unchanged until
    // the call below returns.
    const char* k[9] = {};
    const char* v[9] = {};
    for (size_t i = 0; i < pairs.size() && i < 9; ++i) {
        k[i] = pairs[i].first;
        v[i] = pairs[i].second.c_str();
    }
    writeLogWithValues(kLogLevelError, sourcePath_.raw(), functionName_.raw(), line_, getErrorMessage(code_),
                       loginId_.raw(), k[0], v[0], k[1], v[1], k[2], v[2], k[3], v[3], k[4], v[4], k[5], v[5], k[6],
                       v[6], k[7], v[7], k[8], v[8]);
}

}  // namespace tenmori
