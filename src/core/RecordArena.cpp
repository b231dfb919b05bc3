/*
 * Hands out and takes back small pieces of memory. The inline allocate tries the chain for the
 * size, then the uncarved rest of the current block, and only then allocateSlowly, which takes a
 * heap piece or a new block. deallocate puts small pieces on the chains and lowers the count of
 * their large block; a block found unused can lead through noteUnused to releaseUnusedBlocks.
 * Chains, counts and block records describe the same memory, so they must change together.
 */
#include "core/RecordArena.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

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

RecordArena::LargeBlock* RecordArena::largeBlockOf(const char* piece) noexcept {
    // The blocks are sorted by address, so only the last one starting at or before the piece can
    // hold it; the end check rejects heap pieces that lie between large blocks.
    auto after = std::upper_bound(largeBlocks_.begin(), largeBlocks_.end(), piece,
                                  [](const char* at, const LargeBlock& block) { return at < block.at; });
    if (after == largeBlocks_.begin()) return nullptr;
    LargeBlock& block = *(after - 1);
    return piece < block.at + block.bytes ? &block : nullptr;
}

void* RecordArena::reuse(size_t size) {
    char*& head = free_[size / kGrain];
    char* piece = head;
    unpoison(piece, size);
    std::memcpy(&head, piece, sizeof head);
    used_ += size;
    keptBytes_ -= size;
    if (LargeBlock* block = largeBlockOf(piece)) {
        // Must run before the count below changes: the block still shows as unused here, and its
        // bytes were added to unusedBytes_ when it became so.
        if (!isFilling(*block) && unused(*block)) unusedBytes_ -= block->bytes;
        block->reusedLessGivenBack += static_cast<std::ptrdiff_t>(size);
    }
    return piece;
}

void RecordArena::keepPiece(char* piece, size_t size) noexcept {
    char*& head = free_[size / kGrain];
    unpoison(piece, size);
    std::memcpy(piece, &head, sizeof head);
    head = piece;
    poison(piece, size);
    keptBytes_ += size;
}

void RecordArena::noteUnused(const LargeBlock& block) noexcept {
    unusedBytes_ += block.bytes;
    // A single unused block of 2 MiB goes back at once while the chains hold no more than 8 MiB.
    if (unusedBytes_ >= keptBytes_ / 4) releaseUnusedBlocks();
}

void RecordArena::releaseUnusedBlocks() noexcept {
    auto inUnusedBlock = [this](const char* piece) {
        const LargeBlock* block = largeBlockOf(piece);
        return block != nullptr && unused(*block);
    };
    // A kept piece's first bytes hold the next piece of its chain; the rest
    // of it stays poisoned.
    auto nextOf = [](char* piece) {
        char* next;
        unpoison(piece, sizeof next);
        std::memcpy(&next, piece, sizeof next);
        poison(piece, sizeof next);
        return next;
    };
    auto setNext = [](char* piece, char* next) {
        unpoison(piece, sizeof next);
        std::memcpy(piece, &next, sizeof next);
        poison(piece, sizeof next);
    };
    // The chains are filtered before any block goes back, since the links lie inside the pieces
    // themselves. The remaining pieces keep their order.
    for (size_t index = 1; index <= kLargestPiece / kGrain; ++index) {
        char* kept = nullptr;
        char* last = nullptr;
        for (char* piece = free_[index]; piece != nullptr;) {
            char* next = nextOf(piece);
            if (inUnusedBlock(piece)) {
                keptBytes_ -= index * kGrain;
            } else {
                if (last != nullptr) {
                    setNext(last, piece);
                } else {
                    kept = piece;
                }
                last = piece;
            }
            piece = next;
        }
        if (last != nullptr) setNext(last, nullptr);
        free_[index] = kept;
    }
    std::erase_if(largeBlocks_, [this](const LargeBlock& block) {
        // Tested before next_ and filling_ are cleared, because for the block being filled the
        // answer depends on them.
        if (!unused(block)) return false;
        if (isFilling(block)) {
            next_ = end_ = nullptr;
            filling_ = nullptr;
        }
        unpoison(block.at, block.bytes);
        releaseLargeBlock(block.at, block.bytes);
        held_ -= block.bytes;
        return true;
    });
    unusedBytes_ = 0;
}

void* RecordArena::allocateSlowly(size_t size) {
    if (size > kLargestPiece) {
        void* piece = ::operator new(size);
        used_ += size;
        return piece;
    }
    // Made before the first small piece exists, so the noexcept deallocate never has to allocate.
    // Index 512 is the chain of 4096-byte pieces.
    if (free_ == nullptr) {
        free_ = std::make_unique<char*[]>(kLargestPiece / kGrain + 1);
    }
    // A new block, as large as all before it together (and as what is
    // expected), from 2 MiB on in whole large pages.
    size_t bytes = std::clamp(std::max(held_, expected_), kFirstBlock, kLargestBlock);
    const bool large = bytes >= kLargePageBytes;
    if (large) bytes = roundToLargePages(bytes);
    char* at;
    if (large) {
        // Room for the record comes first, so that the insert cannot throw and lose the new block.
        largeBlocks_.reserve(largeBlocks_.size() + 1);
        at = static_cast<char*>(allocateLargeBlock(bytes));
        const auto place = std::upper_bound(largeBlocks_.begin(), largeBlocks_.end(), at,
                                            [](const char* a, const LargeBlock& block) { return a < block.at; });
        largeBlocks_.insert(place, {at, bytes, 0, 0});
    } else {
        blocks_.reserve(blocks_.size() + 1);
        at = static_cast<char*>(::operator new(bytes));
        blocks_.push_back({at, bytes});
    }
    held_ += bytes;
    expected_ = 0;
    // The block before is filled no more: what was carved from it stays
    // counted, and what is left of it goes to the pieces of its size.
    char* filled = filling_;
    if (filled != nullptr) largeBlockOf(filled)->carved = static_cast<size_t>(next_ - filled);
    const size_t rest = static_cast<size_t>(end_ - next_);
    // The rest is smaller than the requested size, so at most 4088 bytes, and fits a chain. It was
    // never carved, so the block's counts stay as they are.
    if (rest >= kGrain) keepPiece(next_, rest / kGrain * kGrain);
    poison(at, bytes);
    next_ = at;
    end_ = at + bytes;
    filling_ = large ? at : nullptr;
    void* piece = allocate(size);
    // Left until the new block has a piece in use; before that it would count as unused itself and
    // releaseUnusedBlocks could give it back.
    if (filled != nullptr) {
        const LargeBlock* before = largeBlockOf(filled);
        if (unused(*before)) noteUnused(*before);
    }
    return piece;
}

void RecordArena::deallocate(void* piece, size_t bytes) noexcept {
    if (piece == nullptr) return;
    const size_t size = pieceSize(bytes);
    used_ -= size;
    if (size > kLargestPiece) {
        ::operator delete(piece);
        return;
    }
    // The piece joins its chain before noteUnused may run, so that a release of its block also
    // takes it out again.
    keepPiece(static_cast<char*>(piece), size);
    if (LargeBlock* block = largeBlockOf(static_cast<char*>(piece))) {
        block->reusedLessGivenBack -= static_cast<std::ptrdiff_t>(size);
        if (!isFilling(*block) && unused(*block)) noteUnused(*block);
    }
}

void RecordArena::release() noexcept {
    for (const Block& block : blocks_) {
        // The poison is lifted first, as the heap may hand the same addresses out again.
        unpoison(block.at, block.bytes);
        ::operator delete(block.at);
    }
    for (const LargeBlock& block : largeBlocks_) {
        unpoison(block.at, block.bytes);
        releaseLargeBlock(block.at, block.bytes);
    }
    blocks_.clear();
    blocks_.shrink_to_fit();
    largeBlocks_.clear();
    largeBlocks_.shrink_to_fit();
    free_.reset();
    next_ = end_ = filling_ = nullptr;
    held_ = 0;
    used_ = 0;
    expected_ = 0;
    unusedBytes_ = 0;
    keptBytes_ = 0;
}

}  // namespace tenmori
