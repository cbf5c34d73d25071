// SnvSetup on Linux: installs, uninstalls and packs installers as the
// Windows program does, with the registry files as its registry.
#include <cstdio>
#include <string>
#include <vector>

#include "setup/core/CommandLine.h"
#include "setup/core/SetupProgram.h"
#include "setup/core/SetupSystem.h"
#include "setup/linux/TerminalUi.h"

int main(int argc, char** argv) {
  std::vector<std::string> tokens(argv + 1, argv + argc);
  snvsetup::CommandLine line = snvsetup::ParseCommandLine(tokens);
  snvsetup::SetupSystem system;
  snvsetup::TerminalUi ui(stdin, stderr);
  return snvsetup::RunSetup(line, system, ui);
}
