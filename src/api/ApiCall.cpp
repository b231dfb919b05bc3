/*
 * Runs the try loop behind the API operations and holds the replaceable pause between tries.
 * `runFrame` opens one client, runs the caller's step and closes it, going through
 * `pauseBeforeRetry` after a communication error. The pause sits in a process-wide slot that is
 * read and replaced under `pauseMutex`.
 */
#include "api/ApiCall.h"

#include <memory>
#include <mutex>
#include <thread>

#include "core/ClientData.h"
#include "storage/ConnectSettings.h"

namespace tenmori::api {
namespace {

std::mutex& pauseMutex() {
    static std::mutex mutex;
    return mutex;
}

// The replacement pause, or null for the default sleep.
std::shared_ptr<const RetryPause>& pauseSlot() {
    static std::shared_ptr<const RetryPause> slot;
    return slot;
}

}  // namespace

RetryPause setRetryPause(RetryPause pause) {
    std::shared_ptr<const RetryPause> next;
    if (pause) next = std::make_shared<const RetryPause>(std::move(pause));
    std::lock_guard lock(pauseMutex());
    std::shared_ptr<const RetryPause> previous = std::exchange(pauseSlot(), std::move(next));
    return previous ? *previous : RetryPause();
}

void pauseBeforeRetry(std::chrono::milliseconds duration) {
    // Holding a share lets the pause run outside the lock, so `setRetryPause` need not wait for it
    // and a replaced function lives until its call ends.
    std::shared_ptr<const RetryPause> pause;
    {
        std::lock_guard lock(pauseMutex());
        pause = pauseSlot();
    }
    if (pause) {
        (*pause)(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

int runFrame(ConnectSettings* connectSettings, ClientData* clientData, const CallSpec& spec, TryStep step) {
    if (!given(connectSettings, clientData)) return kErrBadArgument;
    try {
        Transmission client(connectSettings, clientData);
        const int tries = spec.tries < 1 ? 1 : spec.tries;
        int result = kOk;
        for (int attempt = 1; attempt <= tries; ++attempt) {
            result = client.open(spec.apiPath, spec.method, nullptr);
            if (result == kOk) result = step(client);
            if (result == kOk) return client.close();
            // No pause follows the last try, so three tries wait at most twice, 10 s in all.
            if (!isCommunicationError(result) || attempt == tries) break;
            pauseBeforeRetry(kApiRetryPause);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori::api
