#pragma once

#include <string>

#include "setup/core/CommandLine.h"

namespace snvsetup {

class SetupSystem;
class SetupUi;

// Process results besides the installation's own (0, 1, 2).
inline constexpr int kSetupFailed = -1;
inline constexpr int kSetupNoRights = -2;
inline constexpr int kSetupRestarting = -3;

// One run of SnvSetup: a packing step, a run after a restart ("/s"), an
// uninstall ("/u") or an installation from the program's archive or its
// own directory.
int RunSetup(const CommandLine& line, SetupSystem& system, SetupUi& ui);

// The uninstaller copy: the program's stub, or the whole program when it
// carries no archive, with the marker cleared. False when it cannot be
// written (the running program itself is never overwritten).
bool CreateUninstallerCopy(const std::string& program, const std::string& uninstaller);

}  // namespace snvsetup
