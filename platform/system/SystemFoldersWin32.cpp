/*
 * Asks Windows for its folders and returns them as UTF-8, or an empty string when a call fails or
 * the path does not fit the buffer.
 */
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/system/SystemFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string WindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(path, MAX_PATH);
  // On success the length leaves out the closing zero. For a buffer too small it is the size
  // needed, so a value of MAX_PATH or more means that path holds no usable result.
  return length > 0 && length < MAX_PATH ? win32::Utf8FromWide(path, length) : std::string();
}

std::string SystemDirectory() {
  wchar_t path[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? win32::Utf8FromWide(path, length) : std::string();
}

std::string TemporaryDirectory() {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return {};
  std::string directory = win32::Utf8FromWide(path, length);
  if (directory.back() != '\\') directory += '\\';
  return directory;
}

std::string ProgramsFolder(bool common) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, common ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, nullptr, 0, path))) return {};
  // This call reports no length, so the wstring constructor looks for the closing zero.
  return win32::Utf8FromWide(std::wstring(path));
}

bool IsWindowsNt() {
  // Every Windows this program is built for is one; the 9x family reports
  // a high bit in GetVersion.
  return (GetVersion() & 0x80000000u) == 0;
}

}  // namespace platform
