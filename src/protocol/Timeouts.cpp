#include "protocol/Timeouts.h"

#include <atomic>

namespace tenmori {
namespace {
std::atomic<long long> unitMilliseconds{1000};
}  // namespace

std::chrono::milliseconds timeoutDuration(int seconds) {
    if (seconds < 0) seconds = 0;
    return std::chrono::milliseconds(static_cast<long long>(seconds) * unitMilliseconds.load());
}

void setTimeoutUnit(std::chrono::milliseconds unit) { unitMilliseconds.store(unit.count() > 0 ? unit.count() : 1); }

std::chrono::milliseconds getTimeoutUnit() { return std::chrono::milliseconds(unitMilliseconds.load()); }

}  // namespace tenmori
