/*
 * Makes an installed component known to the system's software list and gives its log what the
 * uninstaller needs later. The process checks go into the log first, then the registry key is
 * filled, ending with the command that starts the uninstaller on that log. The log is changed in
 * memory here and not saved.
 */
#include "setup/core/UninstallRegistration.h"

#include "platform/process/CommandLineWords.h"
#include "platform/registry/Registry.h"
#include "setup/core/InstallLog.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace registry = platform::registry;

// Alias "Abc" and section "Main" give "...\Uninstall\Abc.Main", without an alias
// "...\Uninstall\Main". The uninstaller finds all entries of a product by the "Abc." prefix, so
// the dot must stay.
std::string UninstallKeyPath(const std::string& componentSection, const std::string& alias) {
  return std::string(kUninstallKey) + "\\" + (alias.empty() ? "" : alias + ".") + componentSection;
}

std::string UninstallCommand(const std::string& uninstaller, const std::string& logPath,
                             const std::string& componentSection, const std::string& alias) {
  std::string command = platform::QuotedWord(uninstaller) + " /u " + platform::QuotedWord(logPath) + " " +
                        platform::QuotedWord(componentSection);
  if (!alias.empty()) command += " " + platform::QuotedWord(alias);
  return command;
}

bool RegisterUninstall(const ProfileFile& script, const Component& component, const std::string& uninstaller,
                       SetupSystem& system, InstallLog& log) {
  if (!component.checkRunning.empty()) log.File().Set(component.section, "CheckRunning", component.checkRunning);
  for (const ProcessCheck& check : component.checks) {
    log.File().SetLines(check.section, script.Lines(check.section));
  }
  std::string alias = script.Get(component.uninstallSection, "Alias");
  registry::Key key;
  if (key.Create(registry::Root::LocalMachine, UninstallKeyPath(component.section, alias)) != registry::kSuccess) {
    return false;
  }
  // Written before the section's lines, so that a DisplayName line there replaces it.
  bool written = key.SetString("DisplayName", component.friendly) == registry::kSuccess;
  for (const ProfileLine& line : script.Lines(component.uninstallSection)) {
    if (line.key.empty()) continue;
    // SetString stands left of the && so that the remaining values are still written after one has
    // failed.
    written = key.SetString(line.key, script.Get(component.uninstallSection, line.key)) == registry::kSuccess &&
              written;
  }
  std::string command =
      UninstallCommand(system.ShortPath(uninstaller), system.ShortPath(component.LogPath()), component.section, alias);
  // Written last, so an UninstallString line in the script cannot replace the command.
  return key.SetString("UninstallString", command) == registry::kSuccess && written;
}

}  // namespace snvsetup
