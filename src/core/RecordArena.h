#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tenmori {

// Memory for the records of one long list and their texts, in blocks that
// the arena owns: the first ones small heap blocks, each new one as large as
// all before it together, and from 2 MiB on large blocks advised for huge
// pages (LargeBlocks.h), so that a list of a million entries is filled with
// a few hundred page faults, not tens of thousands. A piece costs its size
// rounded up to 8 bytes and nothing besides.
//
// A piece given back is kept for the next piece of its size: a list whose
// entries come and go one by one over a long session reuses their memory
// and holds no more than the most it held of each size. A large block none
// of whose pieces is in use goes back to the system once such blocks make
// up a quarter of the pieces kept: a list that shrinks keeps the small
// blocks, the blocks its remaining entries lie in and the block being
// filled while that is in use. (Taking their pieces out of the chains
// walks the pieces kept, no more of them than an eighth of the bytes it
// gives back.) Every block goes back with release() or with the arena.
//
// Not shared between threads: its owner serialises its use.
class RecordArena {
public:
    // Pieces above this size come from the heap (through the same calls).
    static constexpr size_t kLargestPiece = 4096;

    RecordArena() = default;
    ~RecordArena() { release(); }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `bytes` of memory aligned for any record field (8 bytes); throws
    // std::bad_alloc when no memory is to be had.
    void* allocate(size_t bytes) {
        const size_t size = pieceSize(bytes);
        if (size <= kLargestPiece) {
            if (free_ != nullptr && free_[size / kGrain] != nullptr) return reuse(size);
            if (size <= static_cast<size_t>(end_ - next_)) {
                char* piece = next_;
                next_ += size;
                used_ += size;
                unpoison(piece, size);
                return piece;
            }
        }
        return allocateSlowly(size);
    }
    // Gives back a piece of allocate(bytes) with the same `bytes`.
    void deallocate(void* piece, size_t bytes) noexcept;

    // About `bytes` more are coming: the next block is made large enough
    // for them (within the largest block size).
    void expect(size_t bytes) noexcept { expected_ = bytes; }

    // Gives every block back, its pieces with them: only when none is in use.
    void release() noexcept;

    // The bytes of the blocks held, and of the pieces in use.
    size_t heldBytes() const { return held_; }
    size_t usedBytes() const { return used_; }

private:
    static constexpr size_t kGrain = 8;
    static constexpr size_t kFirstBlock = 16 * 1024;
    static constexpr size_t kLargestBlock = size_t{32} << 20;

    // A block of the heap, given back with release() only.
    struct Block {
        char* at;
        size_t bytes;
    };
    // A large block, given back once no piece of it is in use. Its pieces
    // in use: the bytes carved from its start while it was the block being
    // filled (up to next_ while it is), and the pieces of its own taken
    // from the given-back ones less those given back into it.
    struct LargeBlock {
        char* at;
        size_t bytes;
        size_t carved;
        std::ptrdiff_t reusedLessGivenBack;
    };

    static size_t pieceSize(size_t bytes) { return bytes == 0 ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain; }
    void* reuse(size_t size);
    void* allocateSlowly(size_t size);
    void keepPiece(char* piece, size_t size) noexcept;
    // The large block holding `piece`; null for a piece of a heap block.
    LargeBlock* largeBlockOf(const char* piece) noexcept;
    bool isFilling(const LargeBlock& block) const { return block.at == filling_; }
    bool unused(const LargeBlock& block) const {
        const size_t carved = isFilling(block) ? static_cast<size_t>(next_ - block.at) : block.carved;
        return static_cast<std::ptrdiff_t>(carved) + block.reusedLessGivenBack == 0;
    }
    // A block other than the one being filled has no piece in use any more:
    // the unused blocks go back when they are a quarter of the pieces kept.
    void noteUnused(const LargeBlock& block) noexcept;
    // Takes the pieces of unused large blocks from the chains and gives
    // those blocks (the one being filled too, when unused) back.
    void releaseUnusedBlocks() noexcept;
    static void poison(const void* at, size_t bytes) noexcept;
    static void unpoison(const void* at, size_t bytes) noexcept;

    std::vector<Block> blocks_;
    // By address.
    std::vector<LargeBlock> largeBlocks_;
    // The large block next_ lies in; null while a heap block is filled.
    char* filling_ = nullptr;
    // The bytes of the large blocks, other than the one being filled, with
    // no piece in use, and of the pieces in the chains.
    size_t unusedBytes_ = 0;
    size_t keptBytes_ = 0;
    // The heads of the chains of given-back pieces, by size / kGrain; made
    // with the first piece given back.
    std::unique_ptr<char*[]> free_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t held_ = 0;
    size_t used_ = 0;
    size_t expected_ = 0;
};

}  // namespace tenmori
