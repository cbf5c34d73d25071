#pragma once

#include <cstdint>

namespace platform {

// A timeout that never ends; the same value as Windows' INFINITE.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// Milliseconds since an arbitrary start, wrapping at 32 bits like
// GetTickCount: compare ticks by unsigned difference.
uint32_t TickCount();

void SleepMs(uint32_t milliseconds);

}  // namespace platform
