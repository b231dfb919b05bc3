#include "core/RecordArena.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/LargeBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tenmori {

// Under the address sanitizer the pieces not in use are poisoned, so that a
// read of a removed entry is reported as a use after free would be.
void RecordArena::poison(const void* at, size_t bytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void RecordArena::unpoison(const void* at, size_t bytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void* RecordArena::reuse(size_t size) {
    char*& head = free_[size / kGrain];
    char* piece = head;
    unpoison(piece, size);
    std::memcpy(&head, piece, sizeof head);
    used_ += size;
    return piece;
}

void RecordArena::keepPiece(char* piece, size_t size) noexcept {
    char*& head = free_[size / kGrain];
    unpoison(piece, size);
    std::memcpy(piece, &head, sizeof head);
    head = piece;
    poison(piece, size);
}

void* RecordArena::allocateSlowly(size_t size) {
    if (size > kLargestPiece) {
        void* piece = ::operator new(size);
        used_ += size;
        return piece;
    }
    if (free_ == nullptr) {
        free_ = std::make_unique<char*[]>(kLargestPiece / kGrain + 1);
    }
    // A new block, as large as all before it together (and as what is
    // expected), from 2 MiB on in whole large pages.
    size_t bytes = std::clamp(std::max(held_, expected_), kFirstBlock, kLargestBlock);
    const bool large = bytes >= kLargePageBytes;
    if (large) bytes = roundToLargePages(bytes);
    blocks_.reserve(blocks_.size() + 1);
    char* at = static_cast<char*>(large ? allocateLargeBlock(bytes) : ::operator new(bytes));
    blocks_.push_back({at, bytes, large});
    held_ += bytes;
    expected_ = 0;
    // What is left of the block before goes to the pieces of its size.
    const size_t rest = static_cast<size_t>(end_ - next_);
    if (rest >= kGrain) keepPiece(next_, rest / kGrain * kGrain);
    poison(at, bytes);
    next_ = at;
    end_ = at + bytes;
    return allocate(size);
}

void RecordArena::deallocate(void* piece, size_t bytes) noexcept {
    if (piece == nullptr) return;
    const size_t size = pieceSize(bytes);
    used_ -= size;
    if (size > kLargestPiece) {
        ::operator delete(piece);
        return;
    }
    keepPiece(static_cast<char*>(piece), size);
}

void RecordArena::release() noexcept {
    for (const Block& block : blocks_) {
        unpoison(block.at, block.bytes);
        if (block.large) {
            releaseLargeBlock(block.at, block.bytes);
        } else {
            ::operator delete(block.at);
        }
    }
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_.reset();
    next_ = end_ = nullptr;
    held_ = 0;
    used_ = 0;
    expected_ = 0;
}

}  // namespace tenmori
