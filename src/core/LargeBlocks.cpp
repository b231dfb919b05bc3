#include "core/LargeBlocks.h"

#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tenmori {

#ifdef __linux__

void* allocateLargeBlock(size_t bytes) {
    // Mapped with a large page to spare, then trimmed to the aligned part.
    const size_t mapped = bytes + kLargePageBytes;
    if (bytes == 0 || mapped < bytes) throw std::bad_alloc();
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: where the system refuses it the block keeps small pages.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void releaseLargeBlock(void* block, size_t bytes) noexcept {
    if (block != nullptr) ::munmap(block, bytes);
}

#else

void* allocateLargeBlock(size_t bytes) { return ::operator new (bytes, std::align_val_t{kLargePageBytes}); }

void releaseLargeBlock(void* block, size_t /*bytes*/) noexcept {
    ::operator delete (block, std::align_val_t{kLargePageBytes});
}

#endif

}  // namespace tenmori
