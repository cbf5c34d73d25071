#pragma once

// The system's debugger output: OutputDebugString on Windows, standard error
// elsewhere.

namespace platform {

void WriteDebugOutput(const char* text);

}  // namespace platform
