#pragma once

#include <string>

namespace platform {

// Hands an INF command ("<section> 132 \"<file>\"") to the system's setup
// library ("SETUPAPI.DLL", looked for in `sourceDirectory` first) through
// its InstallHinfSection. Systems without one answer false.
bool InstallInfSection(const std::string& sourceDirectory, const std::string& command, std::string& problem);

}  // namespace platform
