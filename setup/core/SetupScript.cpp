/*
 * Turns the sections of a setup script into the structures the installation works with.
 * ReadTopSection fills the script-wide settings; ReadComponent reads one component section and
 * follows the section names in it to its files, destination, shortcuts and process checks. Both
 * expect script.file to be loaded and take a missing key as its fallback, so what is absent mostly
 * shows up as an empty text.
 */
#include "setup/core/SetupScript.h"

#include "setup/core/Destination.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace {

// Just the number 1 means yes; 0 and 2 are both no. The fallback matters only when the key is
// missing.
bool Flag(const ProfileFile& file, const std::string& section, const char* key, bool fallback) {
  return file.GetNumber(section, key, fallback ? 1 : 0) == 1;
}

// A line bin\a.dll=a.dll;Reg;Unreg gives the destination bin\a.dll, the source a.dll and the two
// entries Reg and Unreg. Entries left out stay empty; a line without a key or a source is skipped.
std::vector<ScriptFile> ReadFiles(const ProfileFile& file, const std::string& section) {
  std::vector<ScriptFile> files;
  for (const ProfileLine& line : file.Lines(section)) {
    std::vector<std::string> parts = SplitFields(line.value, ';');
    if (line.key.empty() || parts.empty() || parts[0].empty()) continue;
    ScriptFile entry;
    entry.destinationName = NativePath(line.key);
    // Converted after splitting, and only the two paths: the entries are kept as written.
    entry.sourceName = NativePath(parts[0]);
    if (parts.size() > 1) entry.registerEntry = parts[1];
    if (parts.size() > 2) entry.unregisterEntry = parts[2];
    files.push_back(entry);
  }
  return files;
}

// The section is not checked for existence; a missing one gives an entry of empty texts with the
// fallback numbers.
ShortcutEntry ReadShortcutEntry(const ProfileFile& file, const std::string& section) {
  ShortcutEntry entry;
  entry.section = section;
  entry.title = file.Get(section, "Title");
  entry.internet = Flag(file, section, "InternetShortcut", false);
  entry.path = file.Get(section, "Path");
  entry.argument = file.Get(section, "Argument");
  entry.workingDirectory = file.Get(section, "WorkingDir");
  entry.iconPath = file.Get(section, "IconPath");
  entry.iconIndex = static_cast<int>(file.GetNumber(section, "IconIndex", 0));
  entry.showCommand = static_cast<int>(file.GetNumber(section, "ShowCmd", 5));
  return entry;
}

// The list names folder sections, and each folder's "Entries" names shortcut sections in turn. The
// order of both lists is kept.
std::vector<ShortcutFolder> ReadShortcuts(const ProfileFile& file, const std::string& list) {
  std::vector<ShortcutFolder> folders;
  for (const std::string& section : SplitFields(list)) {
    ShortcutFolder folder;
    folder.section = section;
    folder.common = Flag(file, section, "Common", false);
    folder.title = file.Get(section, "Title");
    std::string entries = file.Get(section, "Entries");
    // A folder without a title or without entries is left out entirely, not created empty.
    if (section.empty() || folder.title.empty() || entries.empty()) continue;
    for (const std::string& entry : SplitFields(entries)) {
      if (!entry.empty()) folder.entries.push_back(ReadShortcutEntry(file, entry));
    }
    folders.push_back(folder);
  }
  return folders;
}

// A profile value cannot span lines, so scripts write '|' for a break: "Close it.|Try again."
// becomes two lines.
std::string LineBreaks(std::string text) {
  for (char& c : text) {
    if (c == '|') c = '\n';
  }
  return text;
}

// Only empty names in the list are skipped; a check whose section lacks "Process" or "Message" is
// still added, with those texts empty.
std::vector<ProcessCheck> ReadChecks(const ProfileFile& file, const std::string& list) {
  std::vector<ProcessCheck> checks;
  for (const std::string& section : SplitFields(list)) {
    if (section.empty()) continue;
    ProcessCheck check;
    check.section = section;
    check.friendly = file.Get(section, "Friendly");
    check.message = LineBreaks(file.Get(section, "Message"));
    check.process = file.Get(section, "Process");
    checks.push_back(check);
  }
  return checks;
}

}  // namespace

// Nothing is put between the two parts, so destination must already end in a separator.
std::string Component::LogPath() const { return destination + logName; }
std::string Component::BootPath() const { return destination + kBootScriptName; }

// script.section and script.sourceDirectory must be set beforehand.
void ReadTopSection(SetupScript& script, bool silentSwitch, bool adminSwitch) {
  const ProfileFile& file = script.file;
  const std::string& top = script.section;
  script.friendly = file.Get(top, "Friendly", "Setup");
  script.title = file.Get(top, "Title", "Setup");
  // The command line's switch is merely the fallback, so the script has the last word: Silent=0
  // turns silence off even when the switch was given.
  script.silent = Flag(file, top, "Silent", silentSwitch);
  script.admin = Flag(file, top, "Admin", adminSwitch);
  script.showComponents = Flag(file, top, "ShowComponents", false);
  script.reboot = Flag(file, top, "Reboot", false);
  std::string icon = file.Get(top, "Icon");
  // Without this test a missing icon would give the source directory as the icon's path.
  script.iconPath = icon.empty() ? std::string() : JoinPath(script.sourceDirectory, NativePath(icon));
  script.alias = file.Get(top, "Alias");
  script.preRun = file.Get(top, "PreRun");
  script.postRun = file.Get(top, "PostRun");
}

// Returns false for an unnamed or missing section and for files without a destination. The
// component is built in a local and moved to out at the end, so out is unchanged on failure.
bool ReadComponent(const SetupScript& script, const std::string& section, SetupSystem& system, Component& out) {
  const ProfileFile& file = script.file;
  if (section.empty() || !file.HasSection(section)) return false;
  Component component;
  component.section = section;
  component.friendly = file.Get(section, "Friendly", "Setup");
  component.filesSection = file.Get(section, "Files");
  component.directorySection = file.Get(section, "Directory");
  component.registrySection = file.Get(section, "Registry");
  component.shortcutsList = file.Get(section, "Shortcuts");
  component.infSection = file.Get(section, "Inf");
  component.uninstallSection = file.Get(section, "Uninstall");
  component.checkRunning = file.Get(section, "CheckRunning");
  component.deleteSource = Flag(file, section, "DeleteSource", false);
  component.required = Flag(file, section, "Requiered", false);
  component.logName = file.Get(section, "Log", "Log.inf");
  component.addOptions = file.Get(section, "AddOptions");
  component.preRun = file.Get(section, "PreRun");
  component.postRun = file.Get(section, "PostRun");

  component.files = ReadFiles(file, component.filesSection);
  // ResolveDestination stands first in the condition because it must run in every case to fill the
  // destination. Its failure counts only when there are files to put there, so a component with
  // nothing but registry lines or shortcuts still passes. The files have to be read before this
  // test.
  if (!ResolveDestination(file, component.directorySection, system, component.destination) &&
      !component.files.empty()) {
    return false;
  }
  component.shortcuts = ReadShortcuts(file, component.shortcutsList);
  component.checks = ReadChecks(file, component.checkRunning);
  out = std::move(component);
  return true;
}

// An alias "Demo" gives "DemoSetup.exe", an empty one plain "Setup.exe".
std::string UninstallerName(const std::string& alias) { return alias + "Setup.exe"; }

}  // namespace snvsetup
