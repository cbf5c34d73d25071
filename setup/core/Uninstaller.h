#pragma once

#include <string>

namespace snvsetup {

class SetupSystem;
class SetupUi;

struct UninstallRequest {
  std::string logPath;
  std::string section;
  std::string alias;  // optional
  bool silent = false;
  bool admin = false;
};

// Undoes one component recorded in the log: -1 failure (no such log or
// component), 0 done, 2 cancelled.
int Uninstall(const UninstallRequest& request, SetupSystem& system, SetupUi& ui);

}  // namespace snvsetup
