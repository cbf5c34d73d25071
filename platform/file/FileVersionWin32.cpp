/*
 * Reads a file's version by loading its version information into memory and picking the fixed part
 * out of it.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file/FileVersion.h"
#include "platform/win32/WideText.h"

namespace platform {

bool ReadFileVersion(const std::string& path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  std::wstring name = win32::WideFromUtf8(path);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The query for the root block makes info point into data, so the two numbers are copied out
  // while data is still alive.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info) {
    return false;
  }
  mostSignificant = info->dwFileVersionMS;
  leastSignificant = info->dwFileVersionLS;
  return true;
}

}  // namespace platform
