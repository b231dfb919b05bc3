#include "core/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace tenmori {
namespace {

// Pieces of many sizes whose bytes tell which piece they are.
struct Piece {
    unsigned char* at;
    size_t bytes;
};

unsigned char markOf(size_t index) { return static_cast<unsigned char>(index * 31 + 7); }

Piece take(RecordArena& arena, size_t index, std::mt19937& random) {
    // Mostly entry-sized pieces, some small texts, a few long ones.
    const size_t bytes = random() % 8 == 0 ? 1 + random() % RecordArena::kLargestPiece : 8 + random() % 300;
    auto* at = static_cast<unsigned char*>(arena.allocate(bytes));
    std::memset(at, markOf(index), bytes);
    return {at, bytes};
}

bool intact(const Piece& piece, size_t index) {
    return std::all_of(piece.at, piece.at + piece.bytes, [&](unsigned char c) { return c == markOf(index); });
}

// A long list's memory that shrinks to a few entries gives the large blocks
// they left back, in whatever order they left, and goes on serving pieces
// from what it kept.
TEST(RecordArena, LargeBlocksGoBackOnceTheirPiecesHaveLeft) {
    constexpr size_t kPieces = 300000;
    struct Order {
        const char* what;
        // The order the pieces leave in, all but the last `kept`.
        std::function<std::vector<size_t>(std::mt19937&)> leaving;
        size_t kept;
        // The most the memory may hold then: the small blocks (2 MiB in
        // all) and the large block the pieces kept lie in (at most 32 MiB).
        size_t most;
    };
    constexpr size_t kMiB = size_t{1} << 20;
    auto ascending = [] {
        std::vector<size_t> order(kPieces);
        std::iota(order.begin(), order.end(), size_t{0});
        return order;
    };
    const Order orders[] = {
        {"the newest first, the first kept",
         [&](std::mt19937&) {
             std::vector<size_t> order = ascending();
             std::reverse(order.begin(), order.end());
             return order;
         },
         1, 2 * kMiB},
        {"the oldest first, the last kept", [&](std::mt19937&) { return ascending(); }, 1, 34 * kMiB},
        {"every other, then the rest, the last ten kept",
         [&](std::mt19937&) {
             std::vector<size_t> order = ascending();
             std::stable_partition(order.begin(), order.end(), [](size_t i) { return i % 2 == 0; });
             return order;
         },
         10, 34 * kMiB},
        {"at random",
         [&](std::mt19937& random) {
             std::vector<size_t> order = ascending();
             std::shuffle(order.begin(), order.end(), random);
             return order;
         },
         1, 34 * kMiB},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        std::mt19937 random(11);
        RecordArena arena;
        std::vector<Piece> pieces;
        pieces.reserve(kPieces);
        for (size_t i = 0; i < kPieces; ++i) pieces.push_back(take(arena, i, random));
        const size_t full = arena.heldBytes();
        ASSERT_GT(full, size_t{64} << 20);

        const std::vector<size_t> order = o.leaving(random);
        for (size_t n = 0; n + o.kept < order.size(); ++n) {
            const size_t i = order[n];
            arena.deallocate(pieces[i].at, pieces[i].bytes);
            pieces[i].at = nullptr;
        }
        const size_t shrunk = arena.heldBytes();
        EXPECT_LE(shrunk, o.most) << "from " << full;
        for (size_t n = order.size() - o.kept; n < order.size(); ++n) {
            EXPECT_TRUE(intact(pieces[order[n]], order[n]));
        }
        std::printf("%s: %zu pieces in %zu bytes, %zu kept in %zu bytes\n", o.what, kPieces, full, o.kept, shrunk);

        // The memory kept serves new pieces; the list may grow again.
        std::vector<std::pair<size_t, Piece>> again;
        for (size_t i = kPieces; i < kPieces + 50000; ++i) again.emplace_back(i, take(arena, i, random));
        for (const auto& [i, piece] : again) EXPECT_TRUE(intact(piece, i)) << i;
        for (size_t n = order.size() - o.kept; n < order.size(); ++n) {
            EXPECT_TRUE(intact(pieces[order[n]], order[n]));
        }
    }
}

}  // namespace
}  // namespace tenmori
