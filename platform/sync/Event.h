#pragma once

#include <cstdint>
#include <memory>

#include "platform/sync/Clock.h"

namespace platform {

// A Windows-style event. An auto-reset event lets one waiter through per Set
// and turns itself off again; a manual-reset event stays set, letting every
// waiter through, until Reset.
class Event {
 public:
  enum class Kind { AutoReset, ManualReset };

  explicit Event(Kind kind, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was set within timeoutMs (kInfinite waits for ever);
  // false on timeout.
  bool Wait(uint32_t timeoutMs = kInfinite);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
