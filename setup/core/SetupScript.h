#pragma once

#include <string>
#include <vector>

#include "setup/core/ProfileFile.h"

// The setup script ("Setup.inf") as the installer works with it: the top
// section and the components it installs, each with its files, shortcuts
// and process checks read, and its destination resolved.

namespace snvsetup {

class SetupSystem;

struct ScriptFile {
  std::string destinationName;
  std::string sourceName;
  std::string registerEntry;    // function, or arguments for an ".exe"
  std::string unregisterEntry;
};

struct ShortcutEntry {
  std::string section;
  std::string title;
  bool internet = false;
  std::string path;
  std::string argument;
  std::string workingDirectory;
  std::string iconPath;
  int iconIndex = 0;
  int showCommand = 5;
};

struct ShortcutFolder {
  std::string section;
  bool common = false;
  std::string title;
  std::vector<ShortcutEntry> entries;
};

struct ProcessCheck {
  std::string section;
  std::string friendly;
  std::string message;  // "|" already turned into line breaks
  std::string process;
};

struct Component {
  std::string section;
  std::string friendly = "Setup";
  std::string filesSection;
  std::string directorySection;
  std::string registrySection;
  std::string shortcutsList;
  std::string infSection;
  std::string uninstallSection;
  std::string checkRunning;
  bool deleteSource = false;
  bool required = false;
  std::string logName = "Log.inf";
  std::string addOptions;
  std::string preRun;
  std::string postRun;

  std::vector<ScriptFile> files;
  std::vector<ShortcutFolder> shortcuts;
  std::vector<ProcessCheck> checks;
  std::string destination;  // short form with a trailing separator

  bool selected = true;
  bool inUse = false;

  std::string LogPath() const;
  std::string BootPath() const;
};

struct SetupScript {
  ProfileFile file;
  std::string sourceDirectory;  // with a trailing separator
  std::string section;
  std::string friendly = "Setup";
  std::string title = "Setup";
  bool silent = false;
  bool admin = false;
  bool showComponents = false;
  bool reboot = false;
  std::string iconPath;  // the Icon file in the source directory, or empty
  std::string alias;
  std::string preRun;
  std::string postRun;
  std::vector<Component> components;
};

inline constexpr const char* kBootScriptName = "Boot.inf";

// The top section's keys; Silent and Admin default to the switches.
void ReadTopSection(SetupScript& script, bool silentSwitch, bool adminSwitch);

// A component section with everything it names; false when it cannot be
// read (the section is missing, or it has files and no destination rule
// applies).
bool ReadComponent(const SetupScript& script, const std::string& section, SetupSystem& system, Component& out);

// The uninstaller's name: Alias followed by "Setup.exe".
std::string UninstallerName(const std::string& alias);

}  // namespace snvsetup
