#pragma once

#include <string>

#include "setup/core/SetupScript.h"

// Program-menu shortcuts: for each folder of a component, its entries as
// Internet shortcut files (".url") or shell links, the folders recorded in
// the log (<section>.$sh) for the uninstall.

namespace snvsetup {

class InstallLog;
class SetupSystem;
struct Variables;

std::string ShortcutListSection(const std::string& componentSection);

// The program menu under which a folder goes: the "Common Programs" value
// of HKLM (Windows NT only) or the user's "Programs" value of HKCU, both
// under "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders";
// the system's own folder where the value is missing.
std::string ProgramMenuFolder(bool common, SetupSystem& system);

// Creates the shortcuts; returns how many could not be made (which does
// not stop an installation).
int CreateShortcuts(const Component& component, const Variables& variables, SetupSystem& system, InstallLog& log);

// Deletes the files of every recorded folder and the folder itself.
void RemoveShortcutFolders(const InstallLog& log, const std::string& listSection);

}  // namespace snvsetup
