#include <windows.h>
#include <oleauto.h>

#include "platform/com/TypeLibrary.h"
#include "platform/win32/WideText.h"

namespace platform {

// Windows reads the library from the resources of the file itself.
HRESULT RegisterTypeLibrary(const TypeLibraryInfo&, const std::string& libraryPath) {
  std::wstring path = win32::WideFromUtf8(libraryPath);
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(library, path.data(), nullptr);
  library->Release();
  return hr;
}

HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& info) {
  constexpr SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  HRESULT hr = UnRegisterTypeLib(info.libraryId, info.majorVersion, info.minorVersion, LOCALE_NEUTRAL, kind);
  // Nothing registered is nothing to remove.
  if (hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_LIBNOTREGISTERED) return S_OK;
  return hr;
}

}  // namespace platform
