/*
 * Builds a boot script, a reduced setup script for the components added to it, and registers the
 * command that will process it. AddBootTopSection, AddBootFile and CopyComponentToBoot change only
 * the ProfileFile they are given. AddRunOnce refers to the script by component.BootPath() and to
 * its top section by name, so both must match what the other functions filled.
 */
#include "setup/core/BootScript.h"

#include "platform/process/CommandLineWords.h"
#include "platform/registry/Registry.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace registry = platform::registry;

namespace {

void CopySection(ProfileFile& boot, const ProfileFile& script, const std::string& section) {
  // A section that is unnamed or absent from the script is skipped rather than created empty.
  if (!section.empty() && script.HasSection(section)) boot.SetLines(section, script.Lines(section));
}

bool Listed(const std::string& list, const std::string& name) {
  for (const std::string& entry : SplitFields(list)) {
    if (EqualsIgnoringCase(entry, name)) return true;
  }
  return false;
}

}  // namespace

void AddBootTopSection(ProfileFile& boot, const SetupScript& script, const Component& component) {
  boot.Set(script.section, "Friendly", script.friendly);
  boot.Set(script.section, "Title", script.title);
  if (!script.alias.empty()) boot.Set(script.section, "Alias", script.alias);
  std::string install = boot.Get(script.section, "Install");
  // Several components can share one top section: Install=A becomes A,B when B is added, and
  // adding b again changes nothing.
  if (!Listed(install, component.section)) {
    boot.Set(script.section, "Install", install.empty() ? component.section : install + "," + component.section);
  }
}

void AddBootFile(ProfileFile& boot, const Component& component, const ScriptFile& file) {
  std::string line = file.destinationName + kRenameSuffix;
  // The entries are told apart by position. An unregister entry U without a register entry
  // therefore gives ";;U" after the suffix, with the empty field kept.
  if (!file.registerEntry.empty() || !file.unregisterEntry.empty()) line += ";" + file.registerEntry;
  if (!file.unregisterEntry.empty()) line += ";" + file.unregisterEntry;
  boot.Set(component.filesSection, file.destinationName, line);
}

void CopyComponentToBoot(ProfileFile& boot, const SetupScript& script, const Component& component) {
  const ProfileFile& source = script.file;
  CopySection(boot, source, component.section);
  // Set after the copy, so that it holds whatever the script's own section says.
  boot.Set(component.section, "DeleteSource", "1");
  CopySection(boot, source, component.uninstallSection);
  CopySection(boot, source, component.registrySection);
  for (const ProcessCheck& check : component.checks) CopySection(boot, source, check.section);
  for (const ShortcutFolder& folder : component.shortcuts) {
    CopySection(boot, source, folder.section);
    for (const ShortcutEntry& entry : folder.entries) CopySection(boot, source, entry.section);
  }
  std::string destination = component.destination;
  // Commas separate the fields of the Default line, so a folder such as C:\A,B needs quotes to
  // remain one field.
  if (destination.find(',') != std::string::npos) destination = "\"" + destination + "\"";
  boot.SetLines(component.directorySection, {ProfileLine{"Default", "FILE,LRNC," + destination}});
}

bool AddRunOnce(const Component& component, const std::string& topSection, const std::string& uninstaller,
                SetupSystem& system) {
  std::string command = platform::QuotedWord(system.ShortPath(uninstaller)) + " /i " +
                        platform::QuotedWord(topSection) + " /s " +
                        platform::QuotedWord(system.ShortPath(component.BootPath()));
  registry::Key key;
  if (key.Create(registry::Root::LocalMachine, kRunOnceKey) != registry::kSuccess) return false;
  // The friendly name is the registry value's name: a second component with the same one would
  // replace this command.
  return key.SetString(component.friendly, command) == registry::kSuccess;
}

}  // namespace snvsetup
