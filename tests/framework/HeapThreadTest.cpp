/*
 * Runs the heap from several threads at once and checks that contents survive, that the blocks
 * merge back after the frees, and that lastStatus belongs to its thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/framework/Heap.h"
#include "engine/framework/Status.h"

namespace snv {
namespace {

// Several engine objects speak on several threads at once; the shared heap
// must keep every block intact, and each thread sees its own status.
TEST(HeapThreads, ConcurrentAllocationKeepsEveryBlockIntact) {
  Heap heap;
  constexpr int threads = 4;
  constexpr int rounds = 2000;
  std::vector<std::thread> workers;
  // Each thread writes just its own entry, so the counters need no lock; they are read after the
  // joins.
  std::vector<int> failures(threads, 0);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::vector<unsigned char*> blocks;
      for (int i = 0; i < rounds; ++i) {
        size_t n = static_cast<size_t>(8 + (i * 37 + t * 11) % 300);
        auto* block = static_cast<unsigned char*>(heap.Allocate(n));
        std::memset(block, t + 1, n);
        blocks.push_back(block);
        if (i % 3 == 2) {
          // Takes the oldest block, which may also shrink here; its first byte has to survive
          // either way. Its pointer is then removed, so the last loop does not free it again.
          unsigned char* grown = static_cast<unsigned char*>(heap.Reallocate(blocks[0], n + 64));
          if (grown[0] != t + 1) ++failures[static_cast<size_t>(t)];
          heap.Free(grown);
          blocks.erase(blocks.begin());
        }
      }
      for (unsigned char* block : blocks) {
        if (block[0] != t + 1) ++failures[static_cast<size_t>(t)];
        heap.Free(block);
      }
    });
  }
  for (auto& w : workers) w.join();
  for (int f : failures) EXPECT_EQ(f, 0);
  for (const auto& arena : heap.Arenas()) {
    ASSERT_EQ(arena.blocks.size(), 1u);
    EXPECT_FALSE(arena.blocks[0].inUse);
  }
}

TEST(HeapThreads, StatusIsKeptPerThread) {
  lastStatus = StatusOk;
  std::thread other([] {
    int onStack = 0;
    Free(&onStack);
    EXPECT_EQ(lastStatus, StatusBadArgument);
  });
  other.join();
  // The join makes sure that the other thread has set its own status before this check.
  EXPECT_EQ(lastStatus, StatusOk);
}

}  // namespace
}  // namespace snv
