/*
 * Hands both calls straight to the system's tick counter and Sleep.
 */
#include <windows.h>

#include "platform/sync/Clock.h"

namespace platform {

uint32_t TickCount() { return GetTickCount(); }

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
