#pragma once

#include "platform/sync/Mutex.h"

namespace snv {

// Holds a platform mutex for one scope.
class LockGuard {
 public:
  explicit LockGuard(platform::Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~LockGuard() { mutex_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  platform::Mutex& mutex_;
};

}  // namespace snv
