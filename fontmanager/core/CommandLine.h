#pragma once

#include <string>
#include <string_view>

// The font manager's switches: "/s" registers every known font without a
// window, "/s" with "/u" removes this product's voice tokens; anything else
// opens the dialog.

namespace fontmanager {

enum class RunMode { Dialog, SilentRegistration, SilentRemoval };

// The switch text: everything from the first "/" on, trimmed of spaces at
// both ends and lowered; empty without a "/".
std::string SwitchText(std::string_view commandLine);

// commandLine holds the arguments after the program's name.
RunMode ModeFromCommandLine(std::string_view commandLine);

}  // namespace fontmanager
