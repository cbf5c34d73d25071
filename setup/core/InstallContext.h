#pragma once

#include <string>
#include <vector>

#include "setup/core/SetupScript.h"
#include "setup/core/SetupUi.h"

namespace snvsetup {

class SetupSystem;

// What one installation shares between its steps.
struct InstallContext {
  SetupScript& script;
  SetupSystem& system;
  SetupUi& ui;
  std::string uninstaller;  // Windows directory, Alias, "Setup.exe"
  bool replaceInUseNow = false;
  std::vector<std::string> optionPrograms;   // AddOptions, expanded: program
  std::vector<std::string> optionArguments;  // and its arguments
  std::vector<std::string> optionTexts;
};

struct Variables;
Variables ComponentVariables(const InstallContext& context, const Component& component);

}  // namespace snvsetup
