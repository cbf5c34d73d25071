/*
 * Answers an installer's questions about a file through the wide Win32 calls, converting the UTF-8
 * path to UTF-16 each time and keeping no state between calls.
 */
#include <windows.h>

#include <string>

#include "platform/file/FileAccess.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string ShortPath(const std::string& path) {
  std::wstring wide = win32::WideFromUtf8(path);
  DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::wstring shortForm(needed, L'\0');
  DWORD length = GetShortPathNameW(wide.c_str(), shortForm.data(), needed);
  // On success this call returns the length without the terminating null, so a result of `needed`
  // or more means the short form outgrew the buffer between the two calls.
  if (length == 0 || length >= needed) return path;
  return win32::Utf8FromWide(shortForm.data(), length);
}

bool ClearAttributes(const std::string& path) {
  return SetFileAttributesW(win32::WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool CanOpenForUpdate(const std::string& path) {
  // The share mode of 0 asks for sole use, which the system refuses while another handle has the
  // file open for reading or writing.
  HANDLE file = CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  CloseHandle(file);
  return true;
}

bool DeleteAtRestart(const std::string& path) {
  return MoveFileExW(win32::WideFromUtf8(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

}  // namespace platform
