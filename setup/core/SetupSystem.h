#pragma once

#include <cstdint>
#include <string>

#include "platform/file/DriveType.h"
#include "platform/shell/ShellLink.h"

// The system services the installer uses, in one place. The methods call
// the platform layer; tests replace single ones (a failing rights check, a
// file in use, a removable drive) by deriving.

namespace snvsetup {

class SetupSystem {
 public:
  virtual ~SetupSystem() = default;

  virtual std::string OwnProgramPath();
  virtual bool HasInstallRights();
  virtual bool IsWindowsNt();
  virtual std::string WindowsDirectory();
  virtual std::string SystemDirectory();
  virtual std::string TemporaryDirectory();
  virtual std::string ProgramsFolder(bool common);

  virtual platform::DriveType DriveTypeOf(const std::string& path);
  virtual std::string ShortPath(const std::string& path);
  virtual bool ClearAttributes(const std::string& path);
  virtual bool CanOpenForUpdate(const std::string& path);
  virtual bool ReadFileVersion(const std::string& path, uint32_t& mostSignificant, uint32_t& leastSignificant);

  virtual bool IsProcessRunning(const std::string& fileName);
  virtual bool StartProgram(const std::string& program, const std::string& arguments, const std::string& directory,
                            bool wait, uint32_t* exitCode, std::string& problem);
  virtual bool OpenWithShell(const std::string& target, const std::string& arguments);

  virtual const char* ShellLinkExtension();
  virtual bool CreateShellLink(const std::string& path, const platform::ShellLinkFields& fields,
                               std::string& problem);
  virtual bool InstallInfSection(const std::string& sourceDirectory, const std::string& command,
                                 std::string& problem);
  virtual bool RestartSystem(std::string& problem);
  virtual bool DeleteAtRestart(const std::string& path);
};

}  // namespace snvsetup
