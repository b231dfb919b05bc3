/*
 * Keeps the process-wide length of a timeout second and the keep-alive settings; an atomic guards
 * the first, a mutex the second.
 */
#include "protocol/Timeouts.h"

#include <atomic>
#include <mutex>

namespace tenmori {
namespace {
std::atomic<long long> unitMilliseconds{1000};

std::mutex keepAliveMutex;
KeepAlive currentKeepAlive;
}  // namespace

std::chrono::milliseconds timeoutDuration(int seconds) {
    if (seconds < 0) seconds = 0;
    return std::chrono::milliseconds(static_cast<long long>(seconds) * unitMilliseconds.load());
}

// A zero or negative unit is stored as 1 ms, so a positive limit never turns into zero time.
void setTimeoutUnit(std::chrono::milliseconds unit) { unitMilliseconds.store(unit.count() > 0 ? unit.count() : 1); }

std::chrono::milliseconds getTimeoutUnit() { return std::chrono::milliseconds(unitMilliseconds.load()); }

void setKeepAlive(const KeepAlive& keepAlive) {
    std::lock_guard lock(keepAliveMutex);
    currentKeepAlive = keepAlive;
}

KeepAlive getKeepAlive() {
    std::lock_guard lock(keepAliveMutex);
    return currentKeepAlive;
}

}  // namespace tenmori
