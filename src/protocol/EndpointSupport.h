#pragma once

// Small pieces shared by the endpoint definitions: argument checks, number
// and flag texts, NFC normalisation and row sets that several endpoints use.

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/Endpoint.h"

namespace tenmori {

class BinaryData;
class ErrorInfo;

inline bool present(const char* text) { return text != nullptr && *text != '\0'; }
inline const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// A flag sent as one character: its low byte OR 0x30, so 0 and '0' give "0".
inline char flagChar(char flag) { return static_cast<char>((static_cast<unsigned char>(flag) & 0xFF) | 0x30); }
inline std::string flagText(char flag) { return std::string(1, flagChar(flag)); }
// A limit as sent: negative ones as 0.
inline std::string limitText(int limit) { return std::to_string(limit < 0 ? 0 : limit); }
// An offset or time as sent: negative ones as an empty value.
inline std::string nonNegativeText(int64_t value) { return value >= 0 ? std::to_string(value) : std::string(); }

// The NFC form of `text` into *out. 0 or 9004 (recorded in `errorInfo` when given, else logged).
int normalizeText(std::string* out, const char* text, ErrorInfo* errorInfo = nullptr);

// Rows shared by several endpoints.
inline constexpr StatusRow kNotFoundRows[] = {
    {404, kAnyErrorCode, 1106},
};
inline constexpr StatusRow kMaintenanceRows[] = {
    {503, kAnyErrorCode, 9006},
};
// Sync folders: not allowed by the creator, withdrawal in progress, not allowed by the plan.
inline constexpr StatusRow kSyncFolderRows[] = {
    {409, 110, 1206}, {409, 111, 1206}, {409, 116, 1206}, {409, 114, 1208}, {409, 115, 1209},
};

// The body of a 200 download reply into `data`, when the reply qualifies: it
// has a content type and its "X-QVD-File-Size" equals the bytes received.
// Otherwise 9003 with an error line of "fileSize", "allSize" (and "errno"
// when `withErrno`) under `function`, and `data` unchanged.
int storeDownloadedPart(BinaryData* data, const EndpointReply& reply, const char* function, bool withErrno);

// A request under the service host with the session header shape, the
// report shape and the ordinary timeouts; the caller adds the rest.
EndpointRequest sessionRequest(const char* name, const char* method, const char* apiPath, std::string pathAndQuery,
                               const char* sessionId, ReportShape report);

}  // namespace tenmori
