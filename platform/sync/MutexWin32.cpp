/*
 * Wraps a kernel mutex, which keeps the owner and the lock count itself.
 */
#include <windows.h>

#include <new>

#include "platform/sync/Mutex.h"

namespace platform {

struct Mutex::State {
  HANDLE handle = nullptr;
};

Mutex::Mutex() : state_(std::make_unique<State>()) {
  // FALSE: the creating thread does not start out as owner.
  state_->handle = CreateMutexW(nullptr, FALSE, nullptr);
  if (state_->handle == nullptr) throw std::bad_alloc();
}

Mutex::~Mutex() { CloseHandle(state_->handle); }

bool Mutex::Lock(uint32_t timeoutMs) {
  DWORD timeout = timeoutMs == kInfinite ? INFINITE : timeoutMs;
  DWORD result = WaitForSingleObject(state_->handle, timeout);
  // An abandoned mutex is owned by the caller all the same.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// ReleaseMutex fails when the calling thread is not the owner, which gives the promised false.
bool Mutex::Unlock() { return ReleaseMutex(state_->handle) != FALSE; }

}  // namespace platform
