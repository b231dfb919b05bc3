#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

class ErrorInfo;

// The values one request sends as header fields. A text is null until the
// record is filled; the terminal auth id stays null for service types '2'
// and '5'. A negative number is not sent; filling leaves 0 where the caller
// gives none, so the three size headers always go out.
class RequestHeaderInfo {
public:
    const char* getContentType() const { return contentType_.get(); }
    const char* getSessionId() const { return sessionId_.get(); }
    const char* getTerminalAuthId() const { return terminalAuthId_.get(); }
    const char* getAutobackupId() const { return autobackupId_.get(); }
    int64_t getFileOffset() const { return fileOffset_; }
    int64_t getFileSize() const { return fileSize_; }
    int64_t getFilepartSize() const { return filepartSize_; }

    // Empties the record: texts null, numbers 0.
    void clear();

private:
    friend int setRequestHeaderInfo(RequestHeaderInfo*, const char*, const char*, const char*, const char*, int64_t,
                                    int64_t, int64_t, const char*, const char*, const char*, ErrorInfo*);
    NullableText contentType_;
    NullableText sessionId_;
    NullableText terminalAuthId_;
    NullableText autobackupId_;
    int64_t fileOffset_ = -1;
    int64_t fileSize_ = -1;
    int64_t filepartSize_ = -1;
};

// Fills `info`: empties it, then stores each text given (the terminal auth id
// only when the recorded service type is '1', '3' or '4') and each number
// that is 0 or more. 0, or 9005 for a null record. The remaining arguments
// name the request in failure reports.
int setRequestHeaderInfo(RequestHeaderInfo* info, const char* contentType, const char* sessionId,
                         const char* terminalAuthId, const char* autobackupId, int64_t fileOffset, int64_t fileSize,
                         int64_t filepartSize, const char* apiPath, const char* method, const char* url,
                         ErrorInfo* errorInfo = nullptr);

// The process-wide service type that decides whether the terminal auth id is
// sent; every `Transmission` writes it when it is made.
void setRecordedServiceType(char authMode);
char getRecordedServiceType();
// Whether a service type sends the terminal auth id and may use a proxy.
inline bool sendsTerminalAuth(char authMode) { return authMode == '1' || authMode == '3' || authMode == '4'; }

}  // namespace tenmori
