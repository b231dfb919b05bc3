#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

struct RequestLabel;

// The values read from one response. Texts are null until the record is
// filled and never null afterwards; a header the response lacks leaves 0 or "".
class ResponseHeaderInfo {
public:
    // Widths of the texts (callers see values cut to them, never inside a
    // UTF-8 character). The session id is kept whole: a cut one is useless.
    static constexpr size_t kContentTypeBytes = 255;
    static constexpr size_t kErrorStringBytes = 64;

    int getStatusCode() const { return statusCode_; }
    const char* getContentType() const { return contentType_.get(); }
    int getContentLength() const { return contentLength_; }
    const char* getSessionId() const { return sessionId_.get(); }
    int64_t getFileSize() const { return fileSize_; }
    int getErrorCode() const { return errorCode_; }
    const char* getErrorString() const { return errorString_.get(); }
    int getAccountReleaseTime() const { return accountReleaseTime_; }
    int getAccountRemainingTime() const { return accountRemainingTime_; }
    int64_t getResultCount() const { return resultCount_; }
    int64_t getResultAllCount() const { return resultAllCount_; }

    // Back to the empty record: every number 0, every text null.
    void clear();

private:
    friend int setResponseHeaderInfo(ResponseHeaderInfo*, int, const char*, int, const char*, int64_t, int, const char*,
                                     int, int, int64_t, int64_t, const RequestLabel&);
    int statusCode_ = 0;
    NullableText contentType_;
    int contentLength_ = 0;
    NullableText sessionId_;
    int64_t fileSize_ = 0;
    int errorCode_ = 0;
    NullableText errorString_;
    int accountReleaseTime_ = 0;
    int accountRemainingTime_ = 0;
    int64_t resultCount_ = 0;
    int64_t resultAllCount_ = 0;
};

// Fills `info` with the values (null texts become ""), after emptying it.
// 0; 9005 for a null record; 9004 when memory runs out (reported, record
// left empty).
int setResponseHeaderInfo(ResponseHeaderInfo* info, int statusCode, const char* contentType, int contentLength,
                          const char* sessionId, int64_t fileSize, int errorCode, const char* errorString,
                          int accountReleaseTime, int accountRemainingTime, int64_t resultCount, int64_t resultAllCount,
                          const RequestLabel& label);

}  // namespace tenmori
