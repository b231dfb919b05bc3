#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tenmori {

// Memory for large buffers (the entries of a long list and their texts, the
// tables a save of such a list builds) in whole 2 MiB pages. On Linux a
// block is 2 MiB-aligned and advised for transparent huge pages, so that
// filling it costs one fault for each 2 MiB rather than for each 4 KiB page
// wherever the system grants huge pages on advice (its common setting);
// elsewhere it is a plain allocation.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// `bytes` rounded up to whole large pages (0 stays 0).
constexpr size_t roundToLargePages(size_t bytes) {
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

// A block of `bytes`, a multiple of kLargePageBytes; throws std::bad_alloc
// when the system gives no memory.
void* allocateLargeBlock(size_t bytes);
// Gives back a block of allocateLargeBlock with the size it was made with.
void releaseLargeBlock(void* block, size_t bytes) noexcept;

// An allocator for containers that may grow large: a buffer of at least
// kLargePageBytes is a large block, a smaller one comes from the heap.
template <class T>
struct LargeBufferAllocator {
    using value_type = T;

    LargeBufferAllocator() noexcept = default;
    template <class U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageBytes) return static_cast<T*>(allocateLargeBlock(roundToLargePages(bytes)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageBytes) {
            releaseLargeBlock(p, roundToLargePages(bytes));
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }

    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tenmori
