/*
 * Builds a recursive, timed mutex from an owner and a depth. The inner std::mutex guards only
 * those two fields and is held briefly; a thread that has to wait sleeps on `released` until the
 * depth is 0.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sync/Mutex.h"

namespace platform {

struct Mutex::State {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  // 0 means free; `owner` counts only while this is above 0.
  unsigned depth = 0;
};

Mutex::Mutex() : state_(std::make_unique<State>()) {}

Mutex::~Mutex() = default;

bool Mutex::Lock(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  std::thread::id self = std::this_thread::get_id();
  // The owner must not reach the wait below: it would be waiting for its own Unlock.
  if (state_->depth > 0 && state_->owner == self) {
    ++state_->depth;
    return true;
  }
  auto isFree = [this] { return state_->depth == 0; };
  if (timeoutMs == kInfinite) {
    state_->released.wait(lock, isFree);
  } else if (!state_->released.wait_for(lock, std::chrono::milliseconds(timeoutMs), isFree)) {
    return false;
  }
  state_->owner = self;
  state_->depth = 1;
  return true;
}

bool Mutex::Unlock() {
  // Notify under the lock: the next owner may destroy the mutex at once.
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->depth == 0 || state_->owner != std::this_thread::get_id()) return false;
  // After two Locks the first Unlock leaves depth 1 and still returns true; the second frees the
  // mutex.
  if (--state_->depth > 0) return true;
  state_->owner = std::thread::id();
  state_->released.notify_one();
  return true;
}

}  // namespace platform
