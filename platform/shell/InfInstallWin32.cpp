/*
 * Loads the setup library at run time, calls its section installer by name and unloads it again.
 */
#include <windows.h>

#include <string>

#include "platform/shell/InfInstall.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

using InstallHinfSectionFunction = void(WINAPI*)(HWND, HINSTANCE, PCWSTR, INT);

}  // namespace

bool InstallInfSection(const std::string& sourceDirectory, const std::string& command, std::string& problem) {
  // No separator is added, so a sourceDirectory that is not empty must end in one.
  std::wstring local = win32::WideFromUtf8(sourceDirectory) + L"SETUPAPI.DLL";
  HMODULE library = LoadLibraryExW(local.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) library = LoadLibraryW(L"SETUPAPI.DLL");
  if (library == nullptr) {
    problem = "SETUPAPI.DLL cannot be loaded";
    return false;
  }
  auto install = reinterpret_cast<InstallHinfSectionFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "InstallHinfSectionW")));
  if (install == nullptr) {
    FreeLibrary(library);
    problem = "SETUPAPI.DLL has no InstallHinfSectionW";
    return false;
  }
  std::wstring text = win32::WideFromUtf8(command);
  // InstallHinfSection returns nothing, so the true below means that the call was made, not that
  // the section was installed.
  install(nullptr, nullptr, text.c_str(), SW_SHOWNORMAL);
  FreeLibrary(library);
  return true;
}

}  // namespace platform
