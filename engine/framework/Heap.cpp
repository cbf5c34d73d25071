/*
 * Carves blocks out of arenas obtained from malloc. The public methods take lock_ and hand over to
 * the Locked ones, which never take it themselves because std::mutex is not recursive. Allocation
 * walks the header chains through TakeFirstFit, while Free and Reallocate first have FindBlock
 * turn the caller's pointer into an arena and an offset. Headers are edited as copies, loaded,
 * changed and stored back, so a copy goes stale once AbsorbNext or SplitTail has rewritten that
 * header. A failed allocation shows as null plus lastStatus, a refused Free as lastStatus alone.
 */
#include "engine/framework/Heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/framework/HeapPoison.h"
#include "engine/framework/Status.h"

namespace snv {

// Per thread, so one thread's failure does not show up in another. The heap writes it only on
// failure; a success leaves the earlier value standing.
thread_local int lastStatus = StatusOk;

namespace {

constexpr uint32_t NoBlock = 0xFFFFFFFF;
constexpr uint32_t InUseBit = 0x80000000;
constexpr uint32_t SizeMask = 0x00FFFFFF;

struct Header {
  uint32_t prev;
  uint32_t next;
  uint32_t word;  // bit 31 in use, bits 0-23 payload size

  uint32_t Size() const { return word & SizeMask; }
  bool InUse() const { return (word & InUseBit) != 0; }
};

// Rounds up to a multiple of 4: 10 gives 12, 12 stays 12. Callers check n against MaxPayload
// first, so the cast loses nothing.
uint32_t RoundUp4(size_t n) { return static_cast<uint32_t>((n + 3) & ~size_t{3}); }

// Headers are poisoned in sanitizer builds; the heap itself reads and writes
// them with plain byte accesses that the sanitizer does not check.
SNV_NO_ADDRESS_CHECK uint32_t LoadWord(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

SNV_NO_ADDRESS_CHECK void StoreWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

Header LoadHeader(const uint8_t* base, uint32_t offset) {
  const uint8_t* p = base + offset;
  return Header{LoadWord(p), LoadWord(p + 4), LoadWord(p + 8)};
}

void StoreHeader(uint8_t* base, uint32_t offset, const Header& h) {
  uint8_t* p = base + offset;
  StoreWord(p, h.prev);
  StoreWord(p + 4, h.next);
  StoreWord(p + 8, h.word);
  heap_poison::Poison(p, Heap::HeaderSize);
}

void SetPrev(uint8_t* base, uint32_t offset, uint32_t prev) {
  Header h = LoadHeader(base, offset);
  h.prev = prev;
  StoreHeader(base, offset, h);
}

uint8_t* PayloadOf(uint8_t* base, uint32_t offset) { return base + offset + Heap::HeaderSize; }

}  // namespace

Heap::~Heap() {
  for (Arena* arena : arenas_) {
    heap_poison::Unpoison(arena->base, arena->size);
    std::free(arena->base);
    delete arena;
  }
}

Heap& Heap::Engine() {
  static Heap* engineHeap = new Heap;  // lives as long as the process
  return *engineHeap;
}

Heap::Arena* Heap::NewArena(uint32_t need) {
  // Counts the header in: a need of 1048564 fills a standard arena exactly, while 1048568 gets an
  // arena of its own with 1048580 bytes.
  uint32_t size = need + HeaderSize > ArenaSize ? need + HeaderSize : ArenaSize;
  auto* base = static_cast<uint8_t*>(std::malloc(size));
  if (base == nullptr) return nullptr;
  auto* arena = new (std::nothrow) Arena{base, size, 0};
  if (arena == nullptr) {
    std::free(base);
    return nullptr;
  }
  heap_poison::Poison(base, size);
  StoreHeader(base, 0, Header{NoBlock, NoBlock, size - HeaderSize});
  arenas_.push_back(arena);
  return arena;
}

Heap::Arena* Heap::OwningArena(const void* block) const {
  auto address = reinterpret_cast<uintptr_t>(block);
  for (Arena* arena : arenas_) {
    auto start = reinterpret_cast<uintptr_t>(arena->base);
    if (address >= start && address < start + arena->size) return arena;
  }
  return nullptr;
}

// A pointer belongs to the heap when it is the payload of a block whose
// header agrees with its neighbours.
bool Heap::FindBlock(const void* payload, Block& out) const {
  Arena* arena = OwningArena(payload);
  if (arena == nullptr) return false;
  auto distance = static_cast<uint32_t>(static_cast<const uint8_t*>(payload) - arena->base);
  if (distance < HeaderSize || distance % 4 != 0) return false;
  uint32_t offset = distance - HeaderSize;
  Header h = LoadHeader(arena->base, offset);
  uint32_t end = offset + HeaderSize + h.Size();
  if (end > arena->size) return false;
  // A neighbour's header is loaded only after its offset has passed the comparison, since h may be
  // arbitrary payload bytes when the pointer leads into the middle of a block. A block swallowed
  // by a merge fails here too, as its old neighbours no longer point at it. The in-use bit is left
  // to the callers.
  if (h.prev == NoBlock ? offset != 0 : (h.prev >= offset || LoadHeader(arena->base, h.prev).next != offset))
    return false;
  if (h.next == NoBlock ? end != arena->size : (h.next != end || LoadHeader(arena->base, h.next).prev != offset))
    return false;
  out = Block{arena, offset};
  return true;
}

bool Heap::TakeFirstFit(Arena& arena, uint32_t need, size_t requested, void*& result) {
  uint8_t* base = arena.base;
  // Stays true while no free block has been skipped. Only then may scanStart move up to the block
  // found; passing a free block that was too small leaves scanStart alone, so that a smaller
  // request can still reach it.
  bool passedOnlyUsedBlocks = true;
  for (uint32_t offset = arena.scanStart; offset != NoBlock;) {
    Header h = LoadHeader(base, offset);
    if (h.InUse() || h.Size() < need) {
      passedOnlyUsedBlocks = passedOnlyUsedBlocks && h.InUse();
      offset = h.next;
      continue;
    }
    if (passedOnlyUsedBlocks) arena.scanStart = offset;
    // Splits only when at least 4 payload bytes remain behind a new header. A free block of
    // 1048564 asked for 100 leaves a rest at offset + 112 with 1048452 bytes; one of 20 asked for
    // 8 has just 12 over and is handed out whole.
    if (h.Size() - need > HeaderSize) {
      uint32_t rest = offset + HeaderSize + need;
      StoreHeader(base, rest, Header{offset, h.next, h.Size() - need - HeaderSize});
      if (h.next != NoBlock) SetPrev(base, h.next, rest);
      h.next = rest;
      h.word = InUseBit | need;
    } else {
      h.word |= InUseBit;
    }
    StoreHeader(base, offset, h);
    // Opens just the bytes asked for, so the rounding padding stays poisoned.
    heap_poison::Unpoison(PayloadOf(base, offset), requested);
    result = PayloadOf(base, offset);
    return true;
  }
  return false;
}

void* Heap::AllocateLocked(size_t n) {
  // Zero bytes yield null without touching lastStatus, so null alone does not mean failure.
  if (n == 0) return nullptr;
  if (n > MaxPayload) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  uint32_t need = RoundUp4(n);
  void* result = nullptr;
  for (auto it = arenas_.rbegin(); it != arenas_.rend(); ++it)
    if (TakeFirstFit(**it, need, n, result)) return result;
  Arena* arena = NewArena(need);
  if (arena == nullptr || !TakeFirstFit(*arena, need, n, result)) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  return result;
}

namespace {

// Joins the block after `offset` (which must be free) to it.
void AbsorbNext(uint8_t* base, uint32_t& scanStart, uint32_t offset) {
  Header h = LoadHeader(base, offset);
  // The follower's header is about to disappear into this block's payload, and a search must not
  // start from it.
  if (scanStart == h.next) scanStart = offset;
  Header next = LoadHeader(base, h.next);
  uint32_t size = h.Size() + Heap::HeaderSize + next.Size();
  h.word = (h.word & InUseBit) | size;
  h.next = next.next;
  StoreHeader(base, offset, h);
  if (next.next != NoBlock) SetPrev(base, next.next, offset);
}

// Cuts a used block down to `need` payload bytes when more than a header's
// worth is left over; the rest becomes a free block (merged with a free
// follower, so that no two free blocks are adjacent).
void SplitTail(uint8_t* base, uint32_t& scanStart, uint32_t offset, uint32_t need) {
  Header h = LoadHeader(base, offset);
  // Callers guarantee h.Size() >= need; the unsigned subtraction would wrap otherwise.
  if (h.Size() - need <= Heap::HeaderSize) return;
  uint32_t rest = offset + Heap::HeaderSize + need;
  StoreHeader(base, rest, Header{offset, h.next, h.Size() - need - Heap::HeaderSize});
  if (rest < scanStart) scanStart = rest;
  if (h.next != NoBlock) SetPrev(base, h.next, rest);
  h.next = rest;
  h.word = InUseBit | need;
  StoreHeader(base, offset, h);
  Header restHeader = LoadHeader(base, rest);
  if (restHeader.next != NoBlock && !LoadHeader(base, restHeader.next).InUse()) AbsorbNext(base, scanStart, rest);
  Header merged = LoadHeader(base, rest);
  heap_poison::Poison(PayloadOf(base, rest), merged.Size());
}

bool NextIsFree(const uint8_t* base, const Header& h) {
  return h.next != NoBlock && !LoadHeader(base, h.next).InUse();
}

bool PrevIsFree(const uint8_t* base, const Header& h) {
  return h.prev != NoBlock && !LoadHeader(base, h.prev).InUse();
}

}  // namespace

void Heap::FreeLocked(Block block) {
  uint8_t* base = block.arena->base;
  uint32_t offset = block.offset;
  Header h = LoadHeader(base, offset);
  uint32_t& scanStart = block.arena->scanStart;
  h.word &= SizeMask;
  StoreHeader(base, offset, h);
  if (offset < scanStart) scanStart = offset;
  // Follower first, then predecessor: the second merge takes in the block already enlarged by the
  // first, so three free neighbours become one.
  if (NextIsFree(base, h)) AbsorbNext(base, scanStart, offset);
  h = LoadHeader(base, offset);
  if (PrevIsFree(base, h)) {
    offset = h.prev;
    AbsorbNext(base, scanStart, offset);
  }
  Header merged = LoadHeader(base, offset);
  // With no neighbour on either side the merged block is the whole arena, so nothing in it is in
  // use. The return keeps the code below away from the freed memory.
  if (block.arena->size > ArenaSize && merged.prev == NoBlock && merged.next == NoBlock) {
    ReleaseArena(block.arena);
    return;
  }
  heap_poison::Poison(PayloadOf(base, offset), merged.Size());
}

// An arena made for one large block goes back to the system once nothing in
// it is in use: a block that grows step by step beyond the arena size would
// otherwise leave every earlier size of itself behind.
void Heap::ReleaseArena(Arena* arena) {
  arenas_.erase(std::find(arenas_.begin(), arenas_.end(), arena));
  heap_poison::Unpoison(arena->base, arena->size);
  std::free(arena->base);
  delete arena;
}

// Tries the follower, the block itself, the predecessor and at last a fresh block. On failure null
// comes back and the old block remains valid with its contents.
void* Heap::ReallocateLocked(Block block, size_t n) {
  if (n > MaxPayload) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  uint32_t need = RoundUp4(n);
  uint8_t* base = block.arena->base;
  uint32_t& scanStart = block.arena->scanStart;
  uint32_t offset = block.offset;
  Header h = LoadHeader(base, offset);
  uint32_t size = h.Size();

  // Grow into a free follower.
  if (NextIsFree(base, h) && size + HeaderSize + LoadHeader(base, h.next).Size() >= need) {
    // This path also serves shrinking: the free follower is taken in and SplitTail gives back one
    // joined free block.
    AbsorbNext(base, scanStart, offset);
    SplitTail(base, scanStart, offset, need);
    heap_poison::Unpoison(PayloadOf(base, offset), n);
    return PayloadOf(base, offset);
  }
  // Large enough already: shrink in place.
  if (size >= need) {
    SplitTail(base, scanStart, offset, need);
    heap_poison::Unpoison(PayloadOf(base, offset), n);
    return PayloadOf(base, offset);
  }
  // Move down into a free predecessor (with the follower when that is free too).
  if (PrevIsFree(base, h)) {
    uint32_t prev = h.prev;
    Header before = LoadHeader(base, prev);
    // With 40 bytes before, 60 here and no free follower, joined is 40 + 12 + 60 = 112. A need of
    // 100 leaves 12, too little to split, so the block keeps 112; a free follower of 20 raises
    // joined to 144, and 32 bytes return as a free block.
    uint32_t joined = before.Size() + HeaderSize + size;
    uint32_t after = h.next;
    if (NextIsFree(base, h)) {
      Header follower = LoadHeader(base, h.next);
      joined += HeaderSize + follower.Size();
      after = follower.next;
    }
    if (joined >= need) {
      uint8_t* from = PayloadOf(base, offset);
      uint8_t* to = PayloadOf(base, prev);
      heap_poison::Unpoison(to, static_cast<size_t>(from - to) + size);
      std::memmove(to, from, size);  // may overwrite this block's own header
      StoreHeader(base, prev, Header{before.prev, after, InUseBit | joined});
      if (after != NoBlock) SetPrev(base, after, prev);
      heap_poison::Poison(to, joined);
      SplitTail(base, scanStart, prev, need);
      heap_poison::Unpoison(to, n);
      return to;
    }
  }
  // Elsewhere: allocate, copy, free.
  void* fresh = AllocateLocked(n);
  if (fresh == nullptr) return nullptr;
  heap_poison::Unpoison(PayloadOf(base, offset), size);
  // Only the old size is copied, and it fits: size < need and both are multiples of 4, so size is
  // below n as well.
  std::memcpy(fresh, PayloadOf(base, offset), size);
  FreeLocked(block);
  return fresh;
}

void* Heap::Allocate(size_t n) {
  std::lock_guard<std::mutex> guard(lock_);
  return AllocateLocked(n);
}

void* Heap::AllocateZeroed(size_t n) {
  void* block = Allocate(n);
  if (block != nullptr) std::memset(block, 0, n);
  return block;
}

void Heap::Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  Block found{};
  // A pointer outside the heap or a block already free changes nothing but lastStatus.
  if (!FindBlock(block, found) || !LoadHeader(found.arena->base, found.offset).InUse()) {
    lastStatus = StatusBadArgument;
    return;
  }
  FreeLocked(found);
}

void* Heap::Reallocate(void* block, size_t n) {
  std::lock_guard<std::mutex> guard(lock_);
  Block found{};
  if (block == nullptr || !FindBlock(block, found) || !LoadHeader(found.arena->base, found.offset).InUse())
    return AllocateLocked(n);
  if (n == 0) {
    FreeLocked(found);
    return nullptr;
  }
  return ReallocateLocked(found, n);
}

uint32_t Heap::BlockSize(const void* block) const {
  std::lock_guard<std::mutex> guard(lock_);
  Block found{};
  // The in-use bit is not tested, so a free block reports its size as well.
  if (block == nullptr || !FindBlock(block, found)) return 0;
  return LoadHeader(found.arena->base, found.offset).Size();
}

std::vector<Heap::ArenaInfo> Heap::Arenas() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<ArenaInfo> result;
  for (auto it = arenas_.rbegin(); it != arenas_.rend(); ++it) {
    ArenaInfo info{(*it)->base, (*it)->size, {}};
    // The first header sits at offset 0 and next leads on to the arena's end, through used and
    // free blocks alike.
    for (uint32_t offset = 0; offset != NoBlock;) {
      Header h = LoadHeader((*it)->base, offset);
      info.blocks.push_back(BlockInfo{offset, h.Size(), h.InUse()});
      offset = h.next;
    }
    result.push_back(std::move(info));
  }
  return result;
}

void* Allocate(size_t n) { return Heap::Engine().Allocate(n); }
void* AllocateZeroed(size_t n) { return Heap::Engine().AllocateZeroed(n); }
void Free(void* block) { Heap::Engine().Free(block); }
void* Reallocate(void* block, size_t n) { return Heap::Engine().Reallocate(block, n); }

}  // namespace snv
