/*
 * Carries entries of varying length from one writer to one reader through a fixed block. TryPut
 * reserves room under the lock, fills it outside the lock and publishes it by moving write_; the
 * reader calls Peek, uses the payload in place and calls Consume to free the room. Equal pointers
 * mean an empty ring, so an entry must not bring write_ up to read_. One event wakes the reader
 * for data, the other the writer for space.
 */
#include "engine/sapi/OutputRing.h"

#include <cstring>

#include "engine/sapi/LockGuard.h"
#include "platform/com/TaskMemory.h"

namespace snv {

namespace {

// How long a waiting writer sleeps before it asks again whether to go on.
constexpr uint32_t SpaceWaitMs = 50;

}  // namespace

OutputRing::OutputRing(uint32_t blockSize) {
  block_ = static_cast<uint8_t*>(platform::TaskMemAlloc(blockSize));
  if (block_ != nullptr) size_ = blockSize;
}

OutputRing::~OutputRing() { platform::TaskMemFree(block_); }

bool OutputRing::FitsBefore(uint32_t end, uint32_t at, uint32_t n) const {
  // The strict comparison leaves a byte free, for a wrap marker at the block's end or to keep
  // write_ off read_. With end 100 and at 80, n of 14 fits (99) and 15 does not (100). The 64-bit
  // sum cannot overflow.
  return static_cast<uint64_t>(at) + n + HeaderSize < end;
}

bool OutputRing::Reserve(uint32_t n) {
  if (write_ == read_) {
    if (FitsBefore(size_, write_, n)) return true;
    // The wrap happens even if the entry still does not fit. With size 100, both pointers at 50
    // and n of 60, write_ goes to 0 but 65 is not below 50; once the reader follows the marker to
    // 0, 65 is below 100 and a retry succeeds.
    block_[write_] = RingWrap;
    write_ = 0;
    return FitsBefore(read_, 0, n);
  }
  if (read_ < write_) {
    if (FitsBefore(size_, write_, n)) return true;
    // With unread entries the start is checked before wrapping, so a failed attempt changes
    // nothing.
    if (!FitsBefore(read_, 0, n)) return false;
    block_[write_] = RingWrap;
    write_ = 0;
    return true;
  }
  return FitsBefore(read_, write_, n);
}

bool OutputRing::TryPut(uint8_t type, const void* payload, uint32_t n) {
  if (block_ == nullptr) return false;
  uint32_t at = 0;
  bool wrapped = false;
  bool fits = false;
  {
    LockGuard guard(lock_);
    uint32_t before = write_;
    fits = Reserve(n);
    wrapped = write_ != before;
    at = write_;
  }
  if (!fits) {
    // A wrap marker left without an entry after it: the reader must follow
    // it to free the room this entry waits for.
    if (wrapped) dataEvent_.Set();
    return false;
  }
  // Only this writer touches the reserved bytes until the commit below.
  block_[at] = type;
  uint8_t length[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 24)};
  std::memcpy(block_ + at + 1, length, sizeof length);
  if (n > 0) std::memcpy(block_ + at + HeaderSize, payload, n);
  // Counted before the commit, so the reader cannot count the entry as consumed before it is
  // counted as produced.
  produced_ += n;
  {
    LockGuard guard(lock_);
    write_ = at + n + HeaderSize;
  }
  dataEvent_.Set();
  return true;
}

bool OutputRing::Put(uint8_t type, const void* payload, uint32_t n, const std::function<bool()>& keepWaiting) {
  // An entry too large for an empty ring would otherwise be retried for as long as keepWaiting
  // agrees.
  if (block_ == nullptr || n > MaxPayload()) return false;
  while (!TryPut(type, payload, n)) {
    if (!keepWaiting()) return false;
    spaceEvent_.Wait(SpaceWaitMs);
    if (!keepWaiting()) return false;
  }
  return true;
}

bool OutputRing::Peek(Entry& entry) {
  if (block_ == nullptr) return false;
  bool skippedWrap = false;
  bool found = false;
  {
    LockGuard guard(lock_);
    // A zero type byte is followed only while write_ is behind read_, that is, after the writer
    // has gone back to the start.
    if (read_ != write_ && block_[read_] == RingWrap && write_ < read_) {
      read_ = 0;
      skippedWrap = true;
    }
    if (read_ != write_) {
      const uint8_t* length = block_ + read_ + 1;
      entry.type = block_[read_];
      entry.length = static_cast<uint32_t>(length[0]) | static_cast<uint32_t>(length[1]) << 8 |
                     static_cast<uint32_t>(length[2]) << 16 | static_cast<uint32_t>(length[3]) << 24;
      // Points into the block, so the bytes must be used before Consume lets the writer reuse
      // them.
      entry.payload = block_ + read_ + HeaderSize;
      entry.offset = read_;
      entry.generation = generation_;
      found = true;
    }
  }
  // A writer may be waiting for the room the wrap has just freed.
  if (skippedWrap) spaceEvent_.Set();
  return found;
}

bool OutputRing::IsCurrent(const Entry& entry) {
  LockGuard guard(lock_);
  return entry.generation == generation_ && entry.offset == read_ && read_ != write_;
}

void OutputRing::Consume(const Entry& entry) {
  {
    LockGuard guard(lock_);
    // The offset alone is not enough: after a Clear a new entry can lie at the same offset, and
    // only the generation tells them apart.
    if (entry.generation != generation_ || entry.offset != read_ || read_ == write_) return;
    consumed_ += entry.length;
    read_ += entry.length + HeaderSize;
  }
  spaceEvent_.Set();
}

void OutputRing::Clear() {
  LockGuard guard(lock_);
  write_ = 0;
  read_ = 0;
  ++generation_;
  produced_ = 0;
  consumed_ = 0;
}

}  // namespace snv
