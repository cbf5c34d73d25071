#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The engine heap: large arenas, each a chain of blocks laid end to end with
// a 12-byte header in front of every payload (previous block, next block,
// in-use bit and payload size). Allocation is first fit from the most recent
// arena, splitting what is left over; freeing merges with free neighbours so
// that no two free blocks are ever adjacent. The 1 MiB arenas are kept until
// the heap is destroyed (the engine's own heap lives as long as the process);
// an arena made for one larger request goes back to the system as soon as
// nothing in it is in use.
//
// Headers store offsets inside the arena rather than addresses, so a block
// costs 12 bytes on every platform.

namespace snv {

class Heap {
 public:
  static constexpr uint32_t ArenaSize = 1048576;
  static constexpr uint32_t HeaderSize = 12;
  static constexpr uint32_t MaxPayload = 0xFFFFFC;  // 24-bit sizes, multiple of 4

  struct BlockInfo {
    uint32_t offset;  // of the header, from the arena's start
    uint32_t size;    // payload bytes
    bool inUse;
  };
  struct ArenaInfo {
    const uint8_t* base;
    uint32_t size;
    std::vector<BlockInfo> blocks;
  };

  Heap() = default;
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // The process-wide heap of the engine.
  static Heap& Engine();

  void* Allocate(size_t n);
  void* AllocateZeroed(size_t n);
  void Free(void* block);
  void* Reallocate(void* block, size_t n);

  // Payload size of a block of this heap, 0 for anything else.
  uint32_t BlockSize(const void* block) const;
  // The arenas, most recent first, with their blocks in address order.
  std::vector<ArenaInfo> Arenas() const;

 private:
  struct Arena {
    uint8_t* base;
    uint32_t size;
    // A block offset before which no free block lies: the first-fit search
    // starts here instead of at the arena's first block.
    uint32_t scanStart;
  };
  struct Block {
    Arena* arena;
    uint32_t offset;
  };

  Arena* NewArena(uint32_t need);
  Arena* OwningArena(const void* block) const;
  bool FindBlock(const void* payload, Block& out) const;
  bool TakeFirstFit(Arena& arena, uint32_t need, size_t requested, void*& result);
  void* AllocateLocked(size_t n);
  void FreeLocked(Block block);
  void ReleaseArena(Arena* arena);
  void* ReallocateLocked(Block block, size_t n);

  mutable std::mutex lock_;
  std::vector<Arena*> arenas_;  // oldest first; searched from the back
};

// The engine heap's operations, for the engine's code.
void* Allocate(size_t n);
void* AllocateZeroed(size_t n);
void Free(void* block);
void* Reallocate(void* block, size_t n);

}  // namespace snv
