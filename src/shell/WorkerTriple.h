#pragma once

#include <atomic>
#include <memory>

namespace tenmori {

// The busy, cancellation-pending and result fields of one background
// worker of the application. Shared by pointer with the worker thread, so
// it outlives whichever side ends last.
struct WorkerTriple {
    std::atomic<bool> isBusy{false};
    std::atomic<bool> cancellationPending{false};
    std::atomic<int> errorCode{0};

    // Asks the worker to stop when it runs.
    void cancelIfBusy() {
        if (isBusy.load()) cancellationPending.store(true);
    }
};

inline std::shared_ptr<WorkerTriple> makeWorkerTriple() { return std::make_shared<WorkerTriple>(); }

}  // namespace tenmori
