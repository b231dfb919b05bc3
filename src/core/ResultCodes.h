#pragma once

// Result codes with a fixed meaning across the client. Every other code is
// only a key into the message tables.
namespace tenmori {

inline constexpr int kOk = 0;

inline constexpr int kErrLogOpen = 1091;          // log or file could not be opened
inline constexpr int kErrShortWrite = 1093;       // a write came up short
inline constexpr int kErrMakeDirectory = 1099;    // folder creation failed
inline constexpr int kErrMutexInit = 1118;
inline constexpr int kErrMutexLock = 1120;
inline constexpr int kErrTerminalKeyInvalid = 1132;
inline constexpr int kErrAccountSuspended = 1133;

inline constexpr int kErrSystem = 9003;
inline constexpr int kErrNoMemory = 9004;
inline constexpr int kErrBadArgument = 9005;
inline constexpr int kErrMaintenance = 9006;

// Communication failures that the API wrappers retry.
inline constexpr int kCommErrorFirst = 1066;
inline constexpr int kCommErrorLast = 1089;
inline constexpr bool isCommunicationError(int code) {
    return code >= kCommErrorFirst && code <= kCommErrorLast;
}

}  // namespace tenmori
