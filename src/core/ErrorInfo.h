#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

// Details of the last failure of an operation, filled by the helpers and
// requests it is handed to and written to the log once by its owner.
// Text getters give null for a field that was never set.
class ErrorInfo {
public:
    void clear();

    void setError(int code, const char* sourcePath, const char* functionName, int line, const char* loginId);
    void setCode(int code) { code_ = code; }
    int getCode() const { return code_; }
    const char* getSourcePath() const { return sourcePath_.raw(); }
    const char* getFunctionName() const { return functionName_.raw(); }
    int getLine() const { return line_; }
    void setLine(int line) { line_ = line; }
    void setLoginId(const char* text) { loginId_.set(text); }
    const char* getLoginId() const { return loginId_.raw(); }
    void setFilepath(const char* text) { filepath_.set(text); }
    const char* getFilepath() const { return filepath_.raw(); }
    void setFileSize(int64_t size) { fileSize_ = size; }
    int64_t getFileSize() const { return fileSize_; }
    void setParentId(const char* text) { parentId_.set(text); }
    const char* getParentId() const { return parentId_.raw(); }
    void setStatusCode(int status) { statusCode_ = status; }
    int getStatusCode() const { return statusCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    int getErrorCode() const { return errorCode_; }
    void setErrno(int value) { errno_ = value; }
    int getErrno() const { return errno_; }
    void setLastError(int value) { lastError_ = value; }
    int getLastError() const { return lastError_; }
    void setApiUri(const char* text) { apiUri_.set(text); }
    const char* getApiUri() const { return apiUri_.raw(); }
    void setApiMethod(const char* text) { apiMethod_.set(text); }
    const char* getApiMethod() const { return apiMethod_.raw(); }
    void setUrl(const char* text) { url_.set(text); }
    const char* getUrl() const { return url_.raw(); }

    // Writes the record as one error line of the log.
    void writeLog() const;

private:
    int code_ = 0;
    Text sourcePath_;
    Text functionName_;
    int line_ = 0;
    Text loginId_;
    Text filepath_;
    int64_t fileSize_ = 0;
    Text parentId_;
    int statusCode_ = 0;
    int errorCode_ = 0;
    int errno_ = -1;
    int lastError_ = -1;
    Text apiUri_;
    Text apiMethod_;
    Text url_;
};

}  // namespace tenmori
