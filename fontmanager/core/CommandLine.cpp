/*
 * Finds the run mode by looking for substrings in the lowered switch text, so the order and
 * spacing of the switches do not matter.
 */
#include "fontmanager/core/CommandLine.h"

namespace fontmanager {

std::string SwitchText(std::string_view commandLine) {
  size_t start = commandLine.find('/');
  if (start == std::string_view::npos) return {};
  std::string_view text = commandLine.substr(start);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

RunMode ModeFromCommandLine(std::string_view commandLine) {
  std::string switches = SwitchText(commandLine);
  // "/s" is tested first: "/u" alone still opens the dialog, and "/silent" counts as "/s".
  if (switches.find("/s") == std::string::npos) return RunMode::Dialog;
  return switches.find("/u") == std::string::npos ? RunMode::SilentRegistration : RunMode::SilentRemoval;
}

}  // namespace fontmanager
