/*
 * Checks the arena heap through its addresses, its block sizes and the picture Arenas() gives of
 * the blocks. Blocks lie one after another in an arena, each behind a 12-byte header, with
 * payloads rounded up to multiples of four. Allocation takes the first hole that is large enough,
 * and freeing merges a block with free neighbours, so the tests can work out places and sizes
 * beforehand. Failures are read from lastStatus, which keeps its value between calls and is
 * therefore reset before such a check.
 */
#include "engine/framework/Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/framework/HeapPoison.h"
#include "engine/framework/Status.h"

namespace snv {
namespace {

// Each test works on a heap of its own, so the layout figures do not depend
// on what other code has allocated.
class HeapTest : public ::testing::Test {
 protected:
  // The snapshot is kept in arenas_, so the reference stays valid until the next call. The heap
  // needs to have one arena already.
  const Heap::ArenaInfo& OnlyArena() {
    arenas_ = heap_.Arenas();
    EXPECT_EQ(arenas_.size(), 1u);
    return arenas_.front();
  }
  size_t FreeBlocks() {
    size_t n = 0;
    for (const auto& arena : heap_.Arenas())
      for (const auto& block : arena.blocks) n += block.inUse ? 0 : 1;
    return n;
  }
  static uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

  Heap heap_;
  std::vector<Heap::ArenaInfo> arenas_;
};

TEST_F(HeapTest, SmallBlocksAreFourByteMultiplesTwelveBytesApart) {
  void* a = heap_.Allocate(1);
  void* b = heap_.Allocate(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(heap_.BlockSize(a), 4u);
  EXPECT_EQ(Address(b) - Address(a), 16u);
  const auto& arena = OnlyArena();
  EXPECT_EQ(arena.size, Heap::ArenaSize);
  ASSERT_EQ(arena.blocks.size(), 3u);
  // The free rest has a header too: 1048576 - 3 * 12 - 8 = 1048532.
  EXPECT_EQ(arena.blocks[2].size, Heap::ArenaSize - 3 * Heap::HeaderSize - 8);
}

TEST_F(HeapTest, NewArenaIsOneFreeBlockAndZeroBytesAllocateNothing) {
  EXPECT_EQ(heap_.Allocate(0), nullptr);
  EXPECT_TRUE(heap_.Arenas().empty());
  // Freeing the one block merges it with the free rest, so the arena is whole again: 1048576 - 12
  // = 1048564.
  heap_.Free(heap_.Allocate(8));
  const auto& arena = OnlyArena();
  ASSERT_EQ(arena.blocks.size(), 1u);
  EXPECT_FALSE(arena.blocks[0].inUse);
  EXPECT_EQ(arena.blocks[0].size, 1048564u);
}

TEST_F(HeapTest, LargeRequestGetsAnArenaOfItsOwn) {
  void* big = heap_.Allocate(2 * 1024 * 1024);
  ASSERT_NE(big, nullptr);
  const auto& arena = OnlyArena();
  // 2097152 bytes of payload and 12 of header; nothing is left over for a second block.
  EXPECT_EQ(arena.size, 2097164u);
  ASSERT_EQ(arena.blocks.size(), 1u);
  EXPECT_TRUE(arena.blocks[0].inUse);
}

// The 1 MiB arenas stay for reuse; an arena made for one large block goes
// back to the system with it, also when the block moves to a larger one.
TEST_F(HeapTest, FreeingALargeBlockReturnsItsArena) {
  void* big = heap_.Allocate(2 * 1024 * 1024);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(heap_.Arenas().size(), 1u);
  heap_.Free(big);
  EXPECT_TRUE(heap_.Arenas().empty());

  void* small = heap_.Allocate(64);
  void* growing = heap_.Allocate(2 * 1024 * 1024);
  std::memset(growing, 0x5A, 2 * 1024 * 1024);
  void* grown = heap_.Reallocate(growing, 3 * 1024 * 1024);
  ASSERT_NE(grown, nullptr);
  // The last byte of the old size shows that the copy reached the end of the old block.
  EXPECT_EQ(static_cast<unsigned char*>(grown)[2 * 1024 * 1024 - 1], 0x5A);
  std::vector<Heap::ArenaInfo> arenas = heap_.Arenas();
  ASSERT_EQ(arenas.size(), 2u);  // the 1 MiB arena and the new large one
  EXPECT_EQ(arenas[0].size, 3u * 1024 * 1024 + Heap::HeaderSize);
  EXPECT_EQ(arenas[1].size, Heap::ArenaSize);
  heap_.Free(grown);
  heap_.Free(small);
  arenas = heap_.Arenas();
  ASSERT_EQ(arenas.size(), 1u);
  EXPECT_EQ(arenas[0].size, Heap::ArenaSize);
}

TEST_F(HeapTest, RequestBeyondTwentyFourBitsFails) {
  lastStatus = StatusOk;
  // 16 * 1024 * 1024 = 16777216 is one more than 24 bits can hold.
  EXPECT_EQ(heap_.Allocate(16 * 1024 * 1024), nullptr);
  EXPECT_EQ(lastStatus, StatusNoMemory);
}

TEST_F(HeapTest, FreeingInAnyOrderMergesNeighbours) {
  struct Case {
    const char* name;
    int order[3];
  };
  const Case cases[] = {
      {"first, third, second", {0, 2, 1}},
      {"third, first, second", {2, 0, 1}},
      {"second, first, third", {1, 0, 2}},
      {"third, second, first", {2, 1, 0}},
  };
  for (const Case& c : cases) {
    Heap heap;
    void* blocks[3] = {heap.Allocate(40), heap.Allocate(40), heap.Allocate(40)};
    void* guard = heap.Allocate(40);  // keeps the three apart from the arena's free rest
    for (int index : c.order) heap.Free(blocks[index]);
    auto arena = heap.Arenas().front();
    ASSERT_EQ(arena.blocks.size(), 3u) << c.name;
    EXPECT_FALSE(arena.blocks[0].inUse) << c.name;
    // The two headers between the blocks become payload: 3 * 40 + 2 * 12 = 144. The other two
    // blocks are the guard and the free rest.
    EXPECT_EQ(arena.blocks[0].size, 3 * 40 + 2 * Heap::HeaderSize) << c.name;
    heap.Free(guard);
  }
}

TEST_F(HeapTest, FirstFitReusesTheEarliestHoleThatIsLargeEnough) {
  void* a = heap_.Allocate(16);
  void* b = heap_.Allocate(64);
  void* c = heap_.Allocate(16);
  heap_.Free(a);
  heap_.Free(b);  // merges with a: one hole of 16 + 12 + 64
  (void)c;
  // Takes 8 of the hole's 92 bytes, which leaves 92 - 8 - 12 = 72 free behind a new header. The
  // next block, e, starts there, 8 + 12 = 20 bytes after d.
  void* d = heap_.Allocate(8);
  EXPECT_EQ(d, a);
  void* e = heap_.Allocate(24);
  EXPECT_EQ(Address(e), Address(d) + 8 + Heap::HeaderSize);
}

TEST_F(HeapTest, FreeOfForeignOrDamagedPointerSetsBadArgument) {
  int onStack = 0;
  void* a = heap_.Allocate(32);
  struct Case {
    const char* name;
    void* pointer;
  };
  const Case cases[] = {
      {"not in any arena", &onStack},
      {"inside a block", static_cast<char*>(a) + 8},
  };
  for (const Case& c : cases) {
    lastStatus = StatusOk;
    heap_.Free(c.pointer);
    EXPECT_EQ(lastStatus, StatusBadArgument) << c.name;
  }
  heap_.Free(a);
  lastStatus = StatusOk;
  // The 1 MiB arena is still there after the first Free, so the address still lies inside an
  // arena.
  heap_.Free(a);  // twice
  EXPECT_EQ(lastStatus, StatusBadArgument);
}

TEST_F(HeapTest, ReallocateGrowsIntoAFreeFollowerInPlace) {
  void* a = heap_.Allocate(16);
  void* b = heap_.Allocate(64);
  void* c = heap_.Allocate(16);
  std::memset(a, 0x5A, 16);
  // c keeps the hole apart from the free rest of the arena. Growing a by 32 bytes moves the hole's
  // header up by 32, so 64 - 32 = 32 remain.
  heap_.Free(b);
  void* grown = heap_.Reallocate(a, 48);
  EXPECT_EQ(grown, a);
  EXPECT_EQ(heap_.BlockSize(a), 48u);
  EXPECT_EQ(static_cast<unsigned char*>(a)[15], 0x5A);
  // The rest of the follower stays a free block between a and c.
  auto arena = heap_.Arenas().front();
  ASSERT_GE(arena.blocks.size(), 3u);
  EXPECT_FALSE(arena.blocks[1].inUse);
  EXPECT_EQ(arena.blocks[1].size, 64u - 32u);
  heap_.Free(c);
}

TEST_F(HeapTest, ReallocateShrinksInPlaceAndFreesTheRest) {
  void* a = heap_.Allocate(100);
  // b stops the cut-off part from merging with the free rest. Of the 60 bytes given up, 12 become
  // a header and 48 a free payload.
  void* b = heap_.Allocate(4);
  void* shrunk = heap_.Reallocate(a, 40);
  EXPECT_EQ(shrunk, a);
  EXPECT_EQ(heap_.BlockSize(a), 40u);
  auto arena = heap_.Arenas().front();
  EXPECT_FALSE(arena.blocks[1].inUse);
  EXPECT_EQ(arena.blocks[1].size, 100u - 40u - Heap::HeaderSize);
  heap_.Free(b);
}

TEST_F(HeapTest, ReallocateMovesDownIntoAFreePredecessor) {
  void* a = heap_.Allocate(64);
  void* b = heap_.Allocate(16);
  void* c = heap_.Allocate(4);
  for (int i = 0; i < 16; ++i) static_cast<unsigned char*>(b)[i] = static_cast<unsigned char>(i);
  heap_.Free(a);
  // c is in use, so the room has to come from below: 64 + 12 + 16 = 92 bytes, enough for 72. The
  // content moves down to the address of a.
  void* moved = heap_.Reallocate(b, 72);
  EXPECT_EQ(moved, a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char*>(moved)[i], i);
  EXPECT_EQ(heap_.BlockSize(moved), 72u);
  heap_.Free(c);
}

TEST_F(HeapTest, ReallocateElsewhereCopiesAndFrees) {
  void* a = heap_.Allocate(16);
  void* b = heap_.Allocate(4);
  std::memcpy(a, "sixteen bytes!!", 16);
  // b blocks growth in place and nothing lies below a, so the data goes to a new block and the old
  // one becomes a hole.
  void* moved = heap_.Reallocate(a, 200);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  EXPECT_STREQ(static_cast<char*>(moved), "sixteen bytes!!");
  EXPECT_FALSE(heap_.Arenas().front().blocks[0].inUse);
  heap_.Free(b);
}

TEST_F(HeapTest, ReallocateEdgeArguments) {
  lastStatus = StatusOk;
  void* fresh = heap_.Reallocate(nullptr, 12);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(heap_.BlockSize(fresh), 12u);
  // Size 0 frees the block and gives null. Null also means failure, as below, but then the old
  // block is still live and still the caller's.
  EXPECT_EQ(heap_.Reallocate(fresh, 0), nullptr);
  EXPECT_FALSE(heap_.Arenas().front().blocks[0].inUse);
  // A failed reallocation leaves the old block as it was.
  void* kept = heap_.Allocate(8);
  std::memcpy(kept, "keep me", 8);
  EXPECT_EQ(heap_.Reallocate(kept, 32 * 1024 * 1024), nullptr);
  EXPECT_EQ(lastStatus, StatusNoMemory);
  EXPECT_STREQ(static_cast<char*>(kept), "keep me");
}

TEST_F(HeapTest, AllocateZeroedClearsTheReusedPayload) {
  void* a = heap_.Allocate(32);
  std::memset(a, 0xFF, 32);
  heap_.Free(a);
  auto* z = static_cast<unsigned char*>(heap_.AllocateZeroed(32));
  // Getting the same address back proves that the zeros replace the 0xFF bytes and did not come
  // with fresh memory.
  ASSERT_EQ(static_cast<void*>(z), a);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(z[i], 0);
}

// Random allocations, reallocations and frees: every allocation lands where
// a plain first-fit walk over the arenas puts it, no two free blocks are ever
// adjacent, and every live block keeps its contents.
TEST(HeapFirstFit, RandomWorkloadKeepsTheInvariants) {
  Heap heap;
  struct Live {
    unsigned char* p;
    size_t n;
    unsigned char fill;
  };
  std::vector<Live> live;
  // A fixed seed repeats the same sequence in each run. The low eight bits are dropped because low
  // bits have short periods in such a generator.
  uint32_t seed = 12345;
  auto random = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  auto expectedFirstFit = [&heap](size_t n) -> uintptr_t {
    // Rounds up to a multiple of four, as the heap does: 5 becomes 8.
    uint32_t need = static_cast<uint32_t>((n + 3) & ~size_t{3});
    for (const auto& arena : heap.Arenas())
      for (const auto& block : arena.blocks)
        if (!block.inUse && block.size >= need)
          return reinterpret_cast<uintptr_t>(arena.base) + block.offset + Heap::HeaderSize;
    return 0;  // a new arena
  };
  for (int step = 0; step < 4000; ++step) {
    uint32_t action = random(10);
    if (action < 5 || live.empty()) {
      size_t n = 1 + random(action == 0 ? 300000 : 600);
      // Has to be worked out before Allocate changes the blocks.
      uintptr_t expected = expectedFirstFit(n);
      auto* p = static_cast<unsigned char*>(heap.Allocate(n));
      ASSERT_NE(p, nullptr);
      if (expected != 0) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p), expected) << "step " << step;
      }
      auto fill = static_cast<unsigned char>(step);
      std::memset(p, fill, n);
      live.push_back({p, n, fill});
    } else if (action < 7) {
      Live& l = live[random(static_cast<uint32_t>(live.size()))];
      size_t n = 1 + random(900);
      auto* p = static_cast<unsigned char*>(heap.Reallocate(l.p, n));
      ASSERT_NE(p, nullptr);
      for (size_t i = 0; i < std::min(n, l.n); ++i) ASSERT_EQ(p[i], l.fill) << "step " << step;
      // A grown part has no defined content yet, so the whole new size is filled for later checks.
      std::memset(p, l.fill, n);
      l.p = p;
      l.n = n;
    } else {
      size_t index = random(static_cast<uint32_t>(live.size()));
      for (size_t i = 0; i < live[index].n; ++i) ASSERT_EQ(live[index].p[i], live[index].fill);
      heap.Free(live[index].p);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
    }
    for (const auto& arena : heap.Arenas())
      for (size_t i = 1; i < arena.blocks.size(); ++i)
        ASSERT_FALSE(!arena.blocks[i].inUse && !arena.blocks[i - 1].inUse) << "adjacent free blocks, step " << step;
  }
}

#if defined(SNV_HEAP_POISONING)
// a has 16 bytes of payload, so the next header covers offsets 16 to 27. volatile keeps the
// compiler from dropping the write. The statement runs in a child process, which is expected to
// die with the AddressSanitizer message.
TEST(HeapPoisoningDeathTest, OverrunIntoTheNextHeaderIsReported) {
  EXPECT_DEATH(
      {
        Heap heap;
        auto* a = static_cast<volatile unsigned char*>(heap.Allocate(16));
        heap.Allocate(16);
        a[20] = 1;  // inside the next block's header
      },
      "use-after-poison");
}

// The freed payload is still memory of the arena, so without poisoning the write at offset 8 would
// go unnoticed.
TEST(HeapPoisoningDeathTest, UseOfFreedBlockIsReported) {
  EXPECT_DEATH(
      {
        Heap heap;
        auto* a = static_cast<volatile unsigned char*>(heap.Allocate(64));
        heap.Allocate(16);
        heap.Free(const_cast<unsigned char*>(a));
        a[8] = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace snv
