/*
 * Stores the values of one response in a record, cutting the content type and the error text to
 * their fixed widths. The record is emptied first, so nothing from an earlier response survives,
 * and the request label serves only to report a lack of memory.
 */
#include "protocol/ResponseHeaderInfo.h"

#include <new>

#include "core/Common.h"
#include "core/ResultCodes.h"
#include "protocol/RequestReport.h"

namespace tenmori {

void ResponseHeaderInfo::clear() {
    statusCode_ = 0;
    contentType_.reset();
    contentLength_ = 0;
    sessionId_.reset();
    fileSize_ = 0;
    errorCode_ = 0;
    errorString_.reset();
    accountReleaseTime_ = 0;
    accountRemainingTime_ = 0;
    resultCount_ = 0;
    resultAllCount_ = 0;
}

int setResponseHeaderInfo(ResponseHeaderInfo* info, int statusCode, const char* contentType, int contentLength,
                          const char* sessionId, int64_t fileSize, int errorCode, const char* errorString,
                          int accountReleaseTime, int accountRemainingTime, int64_t resultCount, int64_t resultAllCount,
                          const RequestLabel& label) {
    // Without a record this returns at once and reports nothing.
    if (info == nullptr) return kErrBadArgument;
    info->clear();
    try {
        info->statusCode_ = statusCode;
        info->contentType_.set(
            cutUtf8(contentType != nullptr ? contentType : "", ResponseHeaderInfo::kContentTypeBytes));
        info->contentLength_ = contentLength;
        // Unlike the two cut texts, this one is stored at full length.
        info->sessionId_.set(sessionId != nullptr ? sessionId : "");
        // Numbers are stored unchecked, so a negative value reaches the getters as it is.
        info->fileSize_ = fileSize;
        info->errorCode_ = errorCode;
        info->errorString_.set(
            cutUtf8(errorString != nullptr ? errorString : "", ResponseHeaderInfo::kErrorStringBytes));
        info->accountReleaseTime_ = accountReleaseTime;
        info->accountRemainingTime_ = accountRemainingTime;
        info->resultCount_ = resultCount;
        info->resultAllCount_ = resultAllCount;
    } catch (const std::bad_alloc&) {
        // Some fields are already set when an allocation fails; clearing them keeps callers from
        // reading a partial response.
        info->clear();
        reportRequestFailure(TM_LOG_HERE, kErrNoMemory, label);
        return kErrNoMemory;
    }
    return kOk;
}

}  // namespace tenmori
