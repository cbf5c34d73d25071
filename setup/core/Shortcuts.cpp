/*
 * Turns a component's shortcut folders into files below the program menu and, at uninstall,
 * empties and removes the folders recorded for it. The two halves share nothing but the log:
 * CreateShortcuts writes the folder paths to a list section and names that section under the
 * component's "Shortcuts" key, and the uninstaller passes the name back to RemoveShortcutFolders.
 * Failures are counted or skipped, so one bad entry does not stop the rest.
 */
#include "setup/core/Shortcuts.h"

#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"
#include "platform/registry/Registry.h"
#include "setup/core/InstallLog.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"
#include "setup/core/Variables.h"

namespace snvsetup {

namespace fs = std::filesystem;
namespace registry = platform::registry;

namespace {

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The URL is expanded but, unlike the icon file, does not go through NativePath.
bool WriteInternetShortcut(const std::string& path, const ShortcutEntry& entry, const Variables& variables) {
  ProfileFile file;
  file.Set("InternetShortcut", "URL", Expand(entry.path, variables));
  // Without an icon path neither key is written, so an icon index alone has no effect.
  if (!entry.iconPath.empty()) {
    file.Set("InternetShortcut", "IconIndex", std::to_string(entry.iconIndex));
    file.Set("InternetShortcut", "IconFile", NativePath(Expand(entry.iconPath, variables)));
  }
  return file.Save(path);
}

// The problem text is dropped here; the caller learns of a failure just through the result and
// counts it.
bool WriteShellLink(const std::string& path, const ShortcutEntry& entry, const Variables& variables,
                    SetupSystem& system) {
  platform::ShellLinkFields fields;
  fields.target = NativePath(Expand(entry.path, variables));
  fields.arguments = Expand(entry.argument, variables);
  fields.workingDirectory = NativePath(Expand(entry.workingDirectory, variables));
  fields.iconPath = NativePath(Expand(entry.iconPath, variables));
  fields.iconIndex = entry.iconIndex;
  fields.showCommand = entry.showCommand;
  std::string problem;
  return system.CreateShellLink(path, fields, problem);
}

}  // namespace

std::string ShortcutListSection(const std::string& componentSection) { return componentSection + ".$sh"; }

std::string ProgramMenuFolder(bool common, SetupSystem& system) {
  // A common folder on a system other than Windows NT falls back to the user's own menu, both in
  // the registry lookup and in the ProgramsFolder call.
  bool allUsers = common && system.IsWindowsNt();
  registry::Key key;
  std::string folder;
  if (key.Open(allUsers ? registry::Root::LocalMachine : registry::Root::CurrentUser, kShellFolders) ==
      registry::kSuccess) {
    key.QueryString(allUsers ? "Common Programs" : "Programs", folder);
  }
  return folder.empty() ? system.ProgramsFolder(allUsers) : folder;
}

int CreateShortcuts(const Component& component, const Variables& variables, SetupSystem& system, InstallLog& log) {
  int failures = 0;
  for (const ShortcutFolder& folder : component.shortcuts) {
    std::string base = ProgramMenuFolder(folder.common, system);
    if (base.empty()) {
      // Without a menu folder each entry counts as one failure: a folder with three entries adds
      // 3.
      failures += static_cast<int>(folder.entries.size());
      continue;
    }
    std::string directory = JoinPath(base, NativePath(folder.title));
    for (const ShortcutEntry& entry : folder.entries) {
      // Done per entry, so a folder without entries is neither created nor logged.
      if (!CreateDirectories(directory)) {
        ++failures;
        continue;
      }
      // Recorded before the shortcut is written, so that the uninstall finds the folder even if
      // this entry fails.
      log.AddPath(ShortcutListSection(component.section), directory);
      log.File().Set(component.section, "Shortcuts", ShortcutListSection(component.section));
      std::string file = JoinPath(directory, entry.title);
      bool made = entry.internet ? WriteInternetShortcut(file + ".url", entry, variables)
                                 : WriteShellLink(file + system.ShellLinkExtension(), entry, variables, system);
      if (!made) ++failures;
    }
  }
  return failures;
}

// Works one level deep: subdirectories are left alone, and one that remains keeps its folder,
// because fs::remove does not delete a directory with content. A path listed twice does no harm,
// as the second pass finds no directory and moves on.
void RemoveShortcutFolders(const InstallLog& log, const std::string& listSection) {
  for (const std::string& folder : log.Paths(listSection)) {
    std::error_code error;
    fs::path directory = platform::PathFromUtf8(folder);
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
      // A separate error code, so that a file that cannot be deleted does not end the loop, which
      // stops on the iterator's own error.
      std::error_code ignored;
      if (entry->is_regular_file(ignored)) fs::remove(entry->path(), ignored);
    }
    fs::remove(directory, error);
  }
}

}  // namespace snvsetup
