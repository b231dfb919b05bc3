/*
 * Tries to take a mutex without blocking and reports the outcome as a result code, with optional
 * lines in the error log.
 */
#include "core/Lock.h"

#include <cerrno>
#include <thread>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

int getLock(bool logFailures, std::mutex* mutex) {
    if (mutex == nullptr) {
        if (logFailures) {
            writeErrorLogWithInteger(__FILE__, "getLock", __LINE__, getErrorMessage(kErrMutexLock), nullptr, "errno",
                                     EINVAL);
        }
        return kErrMutexLock;
    }
    // The limit counts attempts, not time. try_lock may also fail on a free mutex, which a further
    // attempt makes up for.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (mutex->try_lock()) return kOk;
        if (logFailures) {
            // try_lock sets no errno, so EBUSY is passed as a fixed value.
            writeErrorLogWithInteger(__FILE__, "getLock", __LINE__, getErrorMessage(kErrMutexLock), nullptr, "errno",
                                     EBUSY);
        }
        std::this_thread::yield();
    }
    return kErrMutexLock;
}

}  // namespace tenmori
