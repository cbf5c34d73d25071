#pragma once

#include "tools/sonvel/CommandLine.h"

// "sonvel say": one speak call of the engine, its audio to a WAV file,
// standard output or the sound card, its events to a file.

namespace sonvel {

// The exit status; throws std::runtime_error with the line for the user.
int RunSay(const SayOptions& options);

}  // namespace sonvel
