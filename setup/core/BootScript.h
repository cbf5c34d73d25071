#pragma once

#include <string>

#include "setup/core/SetupScript.h"

// "Boot.inf": for components whose files are in use, the script that
// installs them at the next system start from their destination directory,
// where their files wait with ".rename" appended; and the RunOnce entry
// that runs it.

namespace snvsetup {

class SetupSystem;

inline constexpr const char* kRenameSuffix = ".rename";
inline constexpr const char* kRunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The top section with Friendly, Title, Alias and Install extended by the
// component.
void AddBootTopSection(ProfileFile& boot, const SetupScript& script, const Component& component);

// <destination name>=<destination name>.rename[;<register>[;<unregister>]]
// in the component's Files section.
void AddBootFile(ProfileFile& boot, const Component& component, const ScriptFile& file);

// The component section (with DeleteSource=1), its Uninstall and Registry
// sections, its process checks, its shortcut folders with their entries,
// and a Directory section with the single line Default=FILE,LRNC,<destination>.
void CopyComponentToBoot(ProfileFile& boot, const SetupScript& script, const Component& component);

// "<uninstaller> /i <section> /s <Boot.inf>" under the component's Friendly
// in HKLM's RunOnce.
bool AddRunOnce(const Component& component, const std::string& topSection, const std::string& uninstaller,
                SetupSystem& system);

}  // namespace snvsetup
