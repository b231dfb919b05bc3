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

// TCP keep-alive on every connection, so that a connection whose peer has
// gone without a word (a Wi-Fi or VPN link dropped, a suspend) is found
// within about a minute: after `idle` without traffic the system asks the
// peer every `interval`, and gives the connection up once `probes` asks in
// a row went unanswered; data sent that the peer never acknowledges (the
// link dropped while a request was on its way, when no ask is made) is
// given up after the same time. The read waiting on it then fails as any
// broken connection does (1081), a communication error the API's tries
// take up.
// A peer that answers keeps its connection however long the service takes
// over its answer: the transfer's speed is never limited.
struct KeepAlive {
    std::chrono::seconds idle{30};
    std::chrono::seconds interval{10};
    int probes = 3;
};

// The keep-alive of the connections opened from now on (connections kept
// for reuse keep theirs). Tests shorten it so that a dead peer is found in
// seconds.
void setKeepAlive(const KeepAlive& keepAlive);
KeepAlive getKeepAlive();

}  // namespace tenmori
