#pragma once

#include <mutex>

namespace tenmori {

// Takes the caller's mutex with up to ten non-blocking attempts, a yield
// between them. Returns 0 when the calling thread now holds it, 1120 when it
// does not (the caller then must not unlock it). Each busy attempt writes a
// log line when `logFailures` is set.
int getLock(bool logFailures, std::mutex* mutex);
inline int getLock(std::mutex* mutex) { return getLock(true, mutex); }

}  // namespace tenmori
