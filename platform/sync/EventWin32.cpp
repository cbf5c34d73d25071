/*
 * Wraps a kernel event, which does the waking and the automatic reset itself.
 */
#include <windows.h>

#include <new>

#include "platform/sync/Event.h"

namespace platform {

struct Event::State {
  HANDLE handle = nullptr;
};

Event::Event(Kind kind, bool initiallySet) : state_(std::make_unique<State>()) {
  state_->handle =
      CreateEventW(nullptr, kind == Kind::ManualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE, nullptr);
  // The destructor does not run after this throw, so CloseHandle never gets a null handle; state_
  // is freed as a member.
  if (state_->handle == nullptr) throw std::bad_alloc();
}

Event::~Event() { CloseHandle(state_->handle); }

void Event::Set() { SetEvent(state_->handle); }

void Event::Reset() { ResetEvent(state_->handle); }

bool Event::Wait(uint32_t timeoutMs) {
  DWORD timeout = timeoutMs == kInfinite ? INFINITE : timeoutMs;
  // A timeout and a failed wait both come back as false.
  return WaitForSingleObject(state_->handle, timeout) == WAIT_OBJECT_0;
}

}  // namespace platform
