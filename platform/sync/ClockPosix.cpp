/*
 * Takes ticks from the steady clock, which changes to the wall time do not move.
 */
#include <chrono>
#include <thread>

#include "platform/sync/Clock.h"

namespace platform {

uint32_t TickCount() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
  // Keeps the low 32 bits, so 4294967296 ms (about 49.7 days) reads as 0.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void SleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
