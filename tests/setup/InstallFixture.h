#pragma once

#include <string>

#include "setup/core/Installer.h"
#include "setup/core/Uninstaller.h"
#include "tests/setup/SetupFixture.h"

namespace snvsetup {

// Installs from the test's source folder with a script given as text.
class InstallFixture : public SetupFixture {
 protected:
  void Script(const std::string& text) { Write(Path("source/Setup.inf"), text); }

  int RunInstall(bool silent = true, bool admin = true, const std::string& section = "DefaultInstall") {
    InstallRequest request;
    request.sourceDirectory = Dir("source");
    request.scriptPath = Path("source/Setup.inf");
    request.section = section;
    request.silent = silent;
    request.admin = admin;
    return Install(request, system_, ui_);
  }

  int RunUninstall(const std::string& log, const std::string& section, const std::string& alias = {},
                   bool silent = true) {
    UninstallRequest request{log, section, alias, silent, !silent};
    return Uninstall(request, system_, ui_);
  }

  // The test library under a name of the test's choosing.
  void PutLibrary(const std::string& path) const;
};

}  // namespace snvsetup
