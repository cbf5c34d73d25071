#pragma once

#include <cstdint>
#include <memory>

#include "platform/sync/Clock.h"

namespace platform {

// A Windows-style mutex: owned by the thread that locks it, which may lock it
// again (each Lock wants its Unlock).
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // True when the calling thread owns the mutex within timeoutMs.
  bool Lock(uint32_t timeoutMs = kInfinite);
  // False when the calling thread does not own the mutex.
  bool Unlock();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
