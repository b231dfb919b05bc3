#pragma once

#include "core/Log.h"

namespace tenmori {

class ErrorInfo;

// What names a request in failure reports: its REST path template and
// method, or its full URL when it is not a REST call; and the caller's error
// record, when it keeps one.
struct RequestLabel {
    const char* apiPath = nullptr;
    const char* method = nullptr;
    const char* url = nullptr;
    ErrorInfo* errorInfo = nullptr;

    bool hasApi() const { return apiPath != nullptr && method != nullptr; }
};

// Reports a failed step once: into the label's error record when there is
// one (code, place, path and method or URL, errno), else as one error line
// with "apiUri", "apiMethod", "errno" or "url", "errno". `err` is the system
// error number to report (the current errno when -1).
void reportRequestFailure(const char* sourcePath, const char* functionName, int line, int code,
                          const RequestLabel& label, int err = -1);

}  // namespace tenmori
