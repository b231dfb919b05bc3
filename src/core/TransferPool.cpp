#include "core/TransferPool.h"

#include <utility>

namespace tenmori {

TransferPool::TransferPool(int threadCount) {
    if (threadCount < 1) threadCount = 1;
    threads_.reserve(static_cast<size_t>(threadCount));
    try {
        for (int i = 0; i < threadCount; ++i) threads_.emplace_back([this] { run(); });
    } catch (...) {
        // No thread to be had: those made so far end before the failure goes on.
        stop();
        throw;
    }
}

TransferPool::~TransferPool() { stop(); }

void TransferPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void TransferPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool TransferPool::waitUntilTaken(const std::atomic<bool>* cancel, std::chrono::milliseconds pollEvery) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (tasks_.empty()) return true;
        if (cancel != nullptr && cancel->load()) return false;
        taken_.wait_for(lock, pollEvery);
    }
}

void TransferPool::run() {
    for (;;) {
        std::function<void()> task;
        bool lastTaken = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping, nothing left
            task = std::move(tasks_.front());
            tasks_.pop_front();
            lastTaken = tasks_.empty();
        }
        // Only the task that empties the queue wakes a waiter.
        if (lastTaken) taken_.notify_all();
        task();
    }
}

void TransferSlots::finish() {
    {
        // Under the lock, so a waiter cannot miss the change between its
        // check and its wait.
        std::lock_guard lock(mutex_);
        completed_.fetch_add(1);
    }
    changed_.notify_all();
}

bool TransferSlots::waitForSlot(int64_t limit, const std::atomic<bool>* cancel, std::chrono::milliseconds pollEvery) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (cancel != nullptr && cancel->load()) return false;
        if (running() < limit) return true;
        changed_.wait_for(lock, pollEvery);
    }
}

void TransferSlots::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running() == 0; });
}

}  // namespace tenmori
