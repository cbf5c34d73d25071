/*
 * Replaces a file in two steps: a new file is claimed beside the target, and once the caller has
 * written and closed it, a replacing move gives it the target's name. Failures come back as text
 * in problem, and nothing is kept between the calls.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/file/SiblingFile.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::string SystemError(DWORD error) { return "system error " + std::to_string(error); }

}  // namespace

std::FILE* CreateSiblingFile(const std::string& target, std::string& createdPath, std::string& problem) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // For target a.dat in process 1234 the names tried are a.dat.partial-1234-0, then
    // a.dat.partial-1234-1, and so on up to -99.
    std::string name = target + ".partial-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    std::wstring wide = win32::WideFromUtf8(name);
    // CREATE_NEW fails when the name exists, so the test and the claim are one step; only that
    // failure leads to the next name.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      problem = SystemError(error);
      return nullptr;
    }
    CloseHandle(handle);
    std::FILE* file = _wfopen(wide.c_str(), L"wb+");
    if (file == nullptr) {
      problem = "cannot open " + name;
      DeleteFileW(wide.c_str());
      return nullptr;
    }
    createdPath = name;
    return file;
  }
  problem = "no free name for a temporary file";
  return nullptr;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& problem) {
  std::wstring wideFrom = win32::WideFromUtf8(from), wideTo = win32::WideFromUtf8(to);
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  problem = SystemError(GetLastError());
  return false;
}

void RemoveAtOnce(const char* path, bool isFolder) {
  std::wstring wide = win32::WideFromUtf8(path);
  if (isFolder)
    RemoveDirectoryW(wide.c_str());
  else
    DeleteFileW(wide.c_str());
}

}  // namespace platform
