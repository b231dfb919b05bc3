#pragma once

#include <chrono>

namespace tenmori {

// Read timeouts of the requests, in seconds. Each bounds one wait for data
// (an inactivity limit), never the whole request.
inline constexpr int kTimeoutOrdinary = 120;        // ordinary requests
inline constexpr int kTimeoutLongOperation = 3600;  // long server-side operations
inline constexpr int kTimeoutMoveCopy = 36000;      // moves and copies
inline constexpr int kTimeoutUploadChunk = 120;     // every chunk of an upload but the last
inline constexpr int kTimeoutLastUploadChunk = 1800;

// The real duration of a limit of `seconds`: seconds times the timeout unit.
std::chrono::milliseconds timeoutDuration(int seconds);

// The length of one second of the limits above (1000 ms). Tests shorten it
// so that a 120-second limit passes in a fraction of a second.
void setTimeoutUnit(std::chrono::milliseconds unit);
std::chrono::milliseconds getTimeoutUnit();

}  // namespace tenmori
