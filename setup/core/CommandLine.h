#pragma once

#include <string>
#include <string_view>
#include <vector>

// SnvSetup's switches. Tokens are separated by blanks (a pair of double
// quotes keeps blanks inside one); switches compare without regard to
// case; an optional argument is the next token unless that is a switch
// (a path may start with "/": only the switches below count as such).

namespace snvsetup {

enum class PackingStep { None, Copy, Build, Delete };  // "/b", "/c", "/d"

struct CommandLine {
  bool silent = false;
  bool admin = false;          // implies silent, no messages
  bool keepTemporary = false;  // "/l"
  bool extract = true;         // "/k" clears it
  std::string section = "DefaultInstall";
  std::string bootScript;  // "/s": install from this INF after a restart
  bool uninstall = false;  // "/u"
  std::string uninstallLog;
  std::string uninstallSection;
  std::string uninstallAlias;
  PackingStep packing = PackingStep::None;
  std::string packingSubdirectory;
};

CommandLine ParseCommandLine(const std::vector<std::string>& tokens);
CommandLine ParseCommandLine(std::string_view text);

}  // namespace snvsetup
