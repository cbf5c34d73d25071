#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/sync/Event.h"
#include "platform/sync/Mutex.h"

// The engine object's output ring: entries of (type byte, 32-bit length,
// payload) stored back to back in one block, written by the speak thread
// and drained by the worker. A type byte of 0 is a wrap marker: the next
// entry starts at the start of the block. Every change of the read and write
// pointers happens under the ring's lock, never while the site is called.

namespace snv {

enum RingEntryType : uint8_t {
  RingWrap = 0,
  RingBookmark = 1,
  RingWord = 2,
  RingSentence = 3,
  RingPhoneme = 4,
  RingViseme = 5,
  RingAudio = 9,
};

class OutputRing {
 public:
  static constexpr uint32_t DefaultBlockSize = 0x200000;
  static constexpr uint32_t HeaderSize = 5;

  // A block of `blockSize` bytes from the task allocator; without memory the
  // ring has no block and takes no entry.
  explicit OutputRing(uint32_t blockSize = DefaultBlockSize);
  ~OutputRing();
  OutputRing(const OutputRing&) = delete;
  OutputRing& operator=(const OutputRing&) = delete;

  bool HasBlock() const { return block_ != nullptr; }
  uint32_t BlockSize() const { return size_; }
  // The largest payload an entry can carry: an entry must end before the
  // block's end even in an empty ring.
  uint32_t MaxPayload() const { return size_ > HeaderSize + 1 ? size_ - HeaderSize - 1 : 0; }

  // Reserve, copy and commit one entry; false when it does not fit now.
  bool TryPut(uint8_t type, const void* payload, uint32_t n);
  // As TryPut, waiting for space while keepWaiting() answers true. False when
  // the entry can never fit, there is no block, or keepWaiting gave up.
  bool Put(uint8_t type, const void* payload, uint32_t n, const std::function<bool()>& keepWaiting);

  struct Entry {
    uint8_t type = 0;
    uint32_t length = 0;
    const uint8_t* payload = nullptr;
    uint32_t offset = 0;
    uint64_t generation = 0;
  };
  // The entry at the read pointer, after following a wrap marker; false when
  // the ring is empty.
  bool Peek(Entry& entry);
  // Whether the entry is still the one at the read pointer (no Clear since).
  bool IsCurrent(const Entry& entry);
  // Counts the entry as consumed, moves past it and signals space; an entry
  // that a Clear has discarded is ignored.
  void Consume(const Entry& entry);
  // Discards every entry: both pointers to the start, totals 0.
  void Clear();

  uint64_t Produced() const { return produced_.load(); }
  uint64_t Consumed() const { return consumed_.load(); }
  bool Drained() const { return produced_.load() == consumed_.load(); }

  void SignalData() { dataEvent_.Set(); }
  void SignalSpace() { spaceEvent_.Set(); }
  bool WaitData(uint32_t timeoutMs) { return dataEvent_.Wait(timeoutMs); }
  bool WaitSpace(uint32_t timeoutMs) { return spaceEvent_.Wait(timeoutMs); }

 private:
  // Under the lock: moves the write pointer to where n payload bytes fit,
  // writing a wrap marker when it goes back to the start.
  bool Reserve(uint32_t n);
  bool FitsBefore(uint32_t end, uint32_t at, uint32_t n) const;

  uint8_t* block_ = nullptr;
  uint32_t size_ = 0;
  uint32_t write_ = 0;
  uint32_t read_ = 0;
  uint64_t generation_ = 0;
  std::atomic<uint64_t> produced_{0};
  std::atomic<uint64_t> consumed_{0};
  platform::Mutex lock_;
  platform::Event dataEvent_{platform::Event::Kind::AutoReset};
  platform::Event spaceEvent_{platform::Event::Kind::AutoReset};
};

}  // namespace snv
