/*
 * Fills the record of values that one request sends as headers. The process-wide service type, set
 * beforehand, decides whether the terminal auth id is stored; null texts become empty ones, and
 * running out of memory is reported under the caller's request label.
 */
#include "protocol/RequestHeaderInfo.h"

#include <atomic>
#include <new>

#include "core/ResultCodes.h"
#include "protocol/RequestReport.h"

namespace tenmori {
namespace {
// Atomic because it is shared by the whole process; until it is set, the terminal auth id is left
// out.
std::atomic<char> recordedServiceType{'\0'};
}  // namespace

void setRecordedServiceType(char authMode) { recordedServiceType.store(authMode); }
char getRecordedServiceType() { return recordedServiceType.load(); }

void RequestHeaderInfo::clear() {
    contentType_.reset();
    sessionId_.reset();
    terminalAuthId_.reset();
    autobackupId_.reset();
    // Zero, not the -1 of a new record, so a cleared record counts as having sizes to send.
    fileOffset_ = 0;
    fileSize_ = 0;
    filepartSize_ = 0;
}

int setRequestHeaderInfo(RequestHeaderInfo* info, const char* contentType, const char* sessionId,
                         const char* terminalAuthId, const char* autobackupId, int64_t fileOffset, int64_t fileSize,
                         int64_t filepartSize, const char* apiPath, const char* method, const char* url,
                         ErrorInfo* errorInfo) {
    if (info == nullptr) return kErrBadArgument;
    info->clear();
    try {
        const bool withTerminal = sendsTerminalAuth(getRecordedServiceType());
        info->contentType_.set(contentType != nullptr ? contentType : "");
        info->sessionId_.set(sessionId != nullptr ? sessionId : "");
        if (withTerminal) info->terminalAuthId_.set(terminalAuthId != nullptr ? terminalAuthId : "");
        info->autobackupId_.set(autobackupId != nullptr ? autobackupId : "");
    } catch (const std::bad_alloc&) {
        // Drops the texts already stored, so no half-filled record is left.
        info->clear();
        reportRequestFailure(TM_LOG_HERE, kErrNoMemory, RequestLabel{apiPath, method, url, errorInfo});
        return kErrNoMemory;
    }
    // A negative argument such as -1 leaves the 0 from clear.
    if (fileOffset >= 0) info->fileOffset_ = fileOffset;
    if (fileSize >= 0) info->fileSize_ = fileSize;
    if (filepartSize >= 0) info->filepartSize_ = filepartSize;
    return kOk;
}

}  // namespace tenmori
