/*
 * Forwards the installer's requests for system services to the platform layer, one call per method
 * with arguments and result unchanged. The class holds no state, so calls may come in any order as
 * far as this layer goes. The platform:: qualifier matters in these bodies: inside a member
 * function the bare name would find the method itself, and the call would recurse.
 */
#include "setup/core/SetupSystem.h"

#include "platform/file/FileAccess.h"
#include "platform/file/FileVersion.h"
#include "platform/process/Process.h"
#include "platform/shell/InfInstall.h"
#include "platform/system/InstallRights.h"
#include "platform/system/SystemFolders.h"
#include "platform/system/SystemRestart.h"

namespace snvsetup {

std::string SetupSystem::OwnProgramPath() { return platform::OwnProgramPath(); }
bool SetupSystem::HasInstallRights() { return platform::HasInstallRights(); }
bool SetupSystem::IsWindowsNt() { return platform::IsWindowsNt(); }
std::string SetupSystem::WindowsDirectory() { return platform::WindowsDirectory(); }
std::string SetupSystem::SystemDirectory() { return platform::SystemDirectory(); }
std::string SetupSystem::TemporaryDirectory() { return platform::TemporaryDirectory(); }
// Passes the flag on without looking at the kind of system; ProgramMenuFolder clears it first
// where IsWindowsNt is false.
std::string SetupSystem::ProgramsFolder(bool common) { return platform::ProgramsFolder(common); }

platform::DriveType SetupSystem::DriveTypeOf(const std::string& path) { return platform::DriveTypeOf(path); }
std::string SetupSystem::ShortPath(const std::string& path) { return platform::ShortPath(path); }
bool SetupSystem::ClearAttributes(const std::string& path) { return platform::ClearAttributes(path); }
bool SetupSystem::CanOpenForUpdate(const std::string& path) { return platform::CanOpenForUpdate(path); }

// The two halves go straight through by reference, so on false their content is whatever the
// platform call left there.
bool SetupSystem::ReadFileVersion(const std::string& path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  return platform::ReadFileVersion(path, mostSignificant, leastSignificant);
}

bool SetupSystem::IsProcessRunning(const std::string& fileName) { return platform::IsProcessRunning(fileName); }

// exitCode is handed on without a check, a null pointer included.
bool SetupSystem::StartProgram(const std::string& program, const std::string& arguments,
                               const std::string& directory, bool wait, uint32_t* exitCode, std::string& problem) {
  return platform::StartProgram(program, arguments, directory, wait, exitCode, problem);
}

bool SetupSystem::OpenWithShell(const std::string& target, const std::string& arguments) {
  return platform::OpenWithShell(target, arguments);
}

// CreateShortcuts appends this text directly to an entry's title, so a dot must be part of it.
const char* SetupSystem::ShellLinkExtension() { return platform::ShellLinkExtension(); }

bool SetupSystem::CreateShellLink(const std::string& path, const platform::ShellLinkFields& fields,
                                  std::string& problem) {
  return platform::CreateShellLink(path, fields, problem);
}

bool SetupSystem::InstallInfSection(const std::string& sourceDirectory, const std::string& command,
                                    std::string& problem) {
  return platform::InstallInfSection(sourceDirectory, command, problem);
}

bool SetupSystem::RestartSystem(std::string& problem) { return platform::RestartSystem(problem); }
// The uninstaller falls back to this when a direct deletion has failed, and ignores the result.
bool SetupSystem::DeleteAtRestart(const std::string& path) { return platform::DeleteAtRestart(path); }

}  // namespace snvsetup
