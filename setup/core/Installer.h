#pragma once

#include <string>

namespace snvsetup {

class SetupSystem;
class SetupUi;

struct InstallRequest {
  std::string sourceDirectory;  // with a trailing separator
  std::string scriptPath;
  std::string section = "DefaultInstall";
  bool silent = false;
  bool admin = false;
  bool replaceInUseNow = false;  // after a restart: nothing is in use
};

// Installation results.
inline constexpr int kInstallFailed = -1;
inline constexpr int kInstallDone = 0;
inline constexpr int kInstallNeedsRestart = 1;
inline constexpr int kInstallCancelled = 2;
inline constexpr int kInstallRestartNow = 3;

// Runs the setup script's section: -1 failure, 0 done, 1 done but a restart
// is needed, 2 cancelled, 3 the user chose to restart now; a failing
// top-level PreRun or PostRun gives the value its function returned.
int Install(const InstallRequest& request, SetupSystem& system, SetupUi& ui);

// Where the uninstaller of a script with this Alias lives.
std::string UninstallerPath(const std::string& alias, SetupSystem& system);

}  // namespace snvsetup
