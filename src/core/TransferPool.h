#pragma once

// The threads and the slot bookkeeping the transfer engines share: a fixed
// pool of worker threads (one per parallel transfer, never one per file) and
// the counts of started and finished transfers with a condition to wait on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tenmori {

// A fixed number of threads running submitted tasks in order of submission.
// The destructor runs the tasks still queued, then joins the threads. The
// constructor throws std::system_error when a thread cannot be made.
class TransferPool {
public:
    explicit TransferPool(int threadCount);
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    int threadCount() const { return static_cast<int>(threads_.size()); }
    void submit(std::function<void()> task);
    // Waits until a thread has taken every task submitted, or until `cancel`
    // is set (checked every `pollEvery`). True when every task was taken.
    bool waitUntilTaken(const std::atomic<bool>* cancel, std::chrono::milliseconds pollEvery);

private:
    void run();
    // Runs the tasks still queued and joins the threads.
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable taken_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Started and finished transfers of one run. `finish` wakes the thread that
// waits for a free slot or for the end of the running transfers.
class TransferSlots {
public:
    int64_t started() const { return started_.load(); }
    int64_t completed() const { return completed_.load(); }
    int64_t running() const { return started_.load() - completed_.load(); }

    void start() { started_.fetch_add(1); }
    void finish();

    // Waits until fewer than `limit` transfers run, or until `cancel` is set
    // (checked every `pollEvery`, the flag has no way to wake us). True when a
    // slot is free, false when cancelled first.
    bool waitForSlot(int64_t limit, const std::atomic<bool>* cancel, std::chrono::milliseconds pollEvery);
    // Waits until every started transfer has finished.
    void waitUntilIdle();

private:
    std::atomic<int64_t> started_{0};
    std::atomic<int64_t> completed_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace tenmori
