/*
 * Opens a file by its UTF-8 name through the wide C runtime call, with name and mode both
 * converted to UTF-16.
 */
#include <cstdio>
#include <string>

#include "platform/file/FilePath.h"
#include "platform/win32/WideText.h"

namespace platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring name = win32::WideFromUtf8(path);
  std::wstring wideMode = win32::WideFromUtf8(mode);
  if (name.empty()) return nullptr;
  return _wfopen(name.c_str(), wideMode.c_str());
}

}  // namespace platform
