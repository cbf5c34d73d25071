/*
 * Runs a function on a Win32 thread, which works on the Work inside the heap-held State. A
 * non-null handle marks a thread not yet joined, so a second Start is refused until Join, even
 * after the body has returned. Destruction joins too.
 */
#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/sync/Thread.h"

namespace platform {

namespace {

// What the new thread runs; lives in the Thread's state.
struct Work {
  std::function<void()> body;
  std::atomic<bool> running{false};
};

DWORD WINAPI RunBody(LPVOID parameter) {
  auto* work = static_cast<Work*>(parameter);
  work->body();
  work->running = false;
  return 0;
}

}  // namespace

struct Thread::State {
  HANDLE handle = nullptr;
  DWORD id = 0;
  Work work;
};

Thread::Thread() : state_(std::make_unique<State>()) {}

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (state_->handle != nullptr || !body) return false;
  state_->work.body = std::move(body);
  // Set before the thread exists; set afterwards, it could overwrite the false a short body has
  // already left.
  state_->work.running = true;
  state_->handle = CreateThread(nullptr, 0, RunBody, &state_->work, 0, &state_->id);
  if (state_->handle == nullptr) {
    state_->work.running = false;
    state_->work.body = nullptr;
    return false;
  }
  return true;
}

void Thread::Join() {
  if (state_->handle == nullptr) return;
  // A thread waiting for its own end would never wake.
  if (GetCurrentThreadId() == state_->id) return;
  WaitForSingleObject(state_->handle, INFINITE);
  CloseHandle(state_->handle);
  state_->handle = nullptr;
  state_->id = 0;
  state_->work.body = nullptr;
}

bool Thread::Running() const { return state_->work.running; }

bool Thread::RaisePriority() {
  if (state_->handle == nullptr || !state_->work.running) return false;
  return SetThreadPriority(state_->handle, THREAD_PRIORITY_ABOVE_NORMAL) != FALSE;
}

}  // namespace platform
