/*
 * Asks Windows for a reboot, on NT only after switching on the shutdown privilege in the process's
 * token.
 */
#include <windows.h>

#include <string>

#include "platform/system/SystemFolders.h"
#include "platform/system/SystemRestart.h"

namespace platform {

namespace {

bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges reports success even when the token lacks the privilege; only
  // GetLastError tells, so it must be read straight after that call.
  bool enabled = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                 GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

}  // namespace

bool RestartSystem(std::string& problem) {
  if (IsWindowsNt()) {
    if (!EnableShutdownPrivilege()) {
      problem = "the shutdown privilege cannot be enabled";
      return false;
    }
    // True means that the shutdown has begun. The call does not wait for it, so the caller goes on
    // running for a while.
    if (ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0)) return true;
  } else if (ExitWindowsEx(EWX_REBOOT, 0)) {
    return true;
  }
  problem = "the system refused to restart (system error " + std::to_string(GetLastError()) + ")";
  return false;
}

}  // namespace platform
