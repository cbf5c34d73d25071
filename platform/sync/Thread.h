#pragma once

#include <functional>
#include <memory>

namespace platform {

// One thread of the system running one function. The destructor joins a
// thread still running, so a Thread never outlives its owner's data.
class Thread {
 public:
  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is already running or the system refuses one.
  bool Start(std::function<void()> body);
  // Waits for the function to return; a no-op when nothing runs.
  void Join();
  bool Running() const;
  // Raises the running thread above normal priority; false where the system
  // does not allow it (or nothing runs).
  bool RaisePriority();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
