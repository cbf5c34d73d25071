/*
 * Builds the event from a flag guarded by a mutex and a condition variable. Set raises the flag
 * and wakes waiters; Wait tests it under the same lock, so a Set that comes first is not lost.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/sync/Event.h"

namespace platform {

struct Event::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
  bool manualReset = false;
};

Event::Event(Kind kind, bool initiallySet) : state_(std::make_unique<State>()) {
  state_->manualReset = kind == Kind::ManualReset;
  state_->set = initiallySet;
}

Event::~Event() = default;

void Event::Set() {
  // Notify under the lock: a waiter that returns may destroy the event at once.
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->set = true;
  if (state_->manualReset) {
    state_->changed.notify_all();
  } else {
    // One is enough, as the first waiter through clears the flag. Two Sets with no Wait in between
    // let only one waiter through.
    state_->changed.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->set = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // Checked before sleeping and after each wake-up, so a spurious wake-up does not end the wait
  // and a timeout of 0 just polls.
  auto isSet = [this] { return state_->set; };
  if (timeoutMs == kInfinite) {
    state_->changed.wait(lock, isSet);
  } else if (!state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
    return false;
  }
  // Still under the lock, so no second waiter can see the same Set.
  if (!state_->manualReset) state_->set = false;
  return true;
}

}  // namespace platform
