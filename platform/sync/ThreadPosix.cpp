#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/sync/Event.h"
#include "platform/sync/Thread.h"

namespace platform {

struct Thread::State {
  std::thread thread;
  std::atomic<pid_t> systemId{0};
  std::atomic<bool> running{false};
};

Thread::Thread() : state_(std::make_unique<State>()) {}

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (state_->thread.joinable() || !body) return false;
  Event started(Event::Kind::ManualReset);
  state_->running = true;
  try {
    state_->thread = std::thread([this, &started, body = std::move(body)] {
      state_->systemId = gettid();
      started.Set();
      body();
      state_->running = false;
    });
  } catch (const std::system_error&) {
    state_->running = false;
    return false;
  }
  // RaisePriority needs the system's id of the thread.
  started.Wait();
  return true;
}

void Thread::Join() {
  if (!state_->thread.joinable()) return;
  if (state_->thread.get_id() == std::this_thread::get_id()) return;
  state_->thread.join();
  state_->systemId = 0;
}

bool Thread::Running() const { return state_->running; }

bool Thread::RaisePriority() {
  pid_t id = state_->systemId;
  if (id == 0 || !state_->running) return false;
  // Linux schedules each thread with its own nice value; one step below the
  // process's is "above normal". Lowering it needs the right to do so.
  errno = 0;
  int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  if (processNice == -1 && errno != 0) return false;
  if (processNice <= -20) return true;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(id), processNice - 1) == 0;
}

}  // namespace platform
