/*
 * Passes the text unchanged to the debugger through OutputDebugStringA.
 */
#include <windows.h>

#include "platform/debug/DebugOutput.h"

namespace platform {

void WriteDebugOutput(const char* text) { OutputDebugStringA(text); }

}  // namespace platform
