/*
 * Loads a DLL, looks up its exports and frees it again, and finds which loaded module holds an
 * address. handle_ carries the HMODULE as a plain pointer and is null while nothing is loaded,
 * which Close and Symbol test before they use it.
 */
#include <windows.h>

#include <string>

#include "platform/library/SharedLibrary.h"
#include "platform/win32/WideText.h"

namespace platform {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& path, std::string& problem) {
  // An object holds one library at a time. The old one goes first, so a failed load leaves the
  // object closed.
  Close();
  std::wstring wide = win32::WideFromUtf8(path);
  // The library's own folder comes first for the DLLs it loads in turn.
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module != nullptr) {
    handle_ = module;
    return true;
  }
  problem = "cannot load " + path + " (system error " + std::to_string(GetLastError()) + ")";
  return false;
}

void SharedLibrary::Close() {
  if (handle_ == nullptr) return;
  FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string LibraryPathOf(const void* address) {
  HMODULE module = nullptr;
  // The address stands in for a module name, and the reference count stays as it was, so no
  // FreeLibrary has to follow.
  DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (address == nullptr || !GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module)) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A cut-off path returns the full buffer size, so only a smaller length is a whole path;
    // otherwise the buffer doubles, from 260 to 520 and on.
    if (length < path.size()) return win32::Utf8FromWide(path.data(), length);
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
