#pragma once

#include <string>
#include <string_view>

// Standard output of a tool: a pipe that closes, a full disk or a device that
// refuses writes must not pass unnoticed.

namespace tools {

// Writes the bytes to standard output at once; throws std::runtime_error
// "standard output: why" when they do not all get there.
void WriteStandardOutput(std::string_view bytes);

// Flushes everything written to standard output (stdio and iostreams);
// false, with the reason, when any of it could not be written.
bool FinishStandardOutput(std::string& problem);

}  // namespace tools
