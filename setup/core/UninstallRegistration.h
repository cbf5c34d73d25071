#pragma once

#include <string>

#include "setup/core/SetupScript.h"

// A component's entry in the system's software list: HKLM
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\[<alias>.]<section>"
// with DisplayName, the Uninstall section's lines as string values and the
// UninstallString that runs the uninstaller on the log.

namespace snvsetup {

class InstallLog;
class SetupSystem;

inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string UninstallKeyPath(const std::string& componentSection, const std::string& alias);

// "<uninstaller> /u <log> <section>[ <alias>]", paths short, each word
// quoted when it holds a blank.
std::string UninstallCommand(const std::string& uninstaller, const std::string& logPath,
                             const std::string& componentSection, const std::string& alias);

// Copies CheckRunning and its process-check sections into the log, and
// writes the key. False when the key cannot be written.
bool RegisterUninstall(const ProfileFile& script, const Component& component, const std::string& uninstaller,
                       SetupSystem& system, InstallLog& log);

}  // namespace snvsetup
