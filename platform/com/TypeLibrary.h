#pragma once

#include <cstdint>
#include <string>

#include "platform/com/ComTypes.h"

// Registration of the type library a COM server carries (RegisterTypeLib on
// Windows; elsewhere the same keys below HKEY_CLASSES_ROOT\TypeLib).

namespace platform {

struct TypeLibraryInfo {
  GUID libraryId;
  const char* description;
  uint16_t majorVersion;
  uint16_t minorVersion;
};

HRESULT RegisterTypeLibrary(const TypeLibraryInfo& info, const std::string& libraryPath);
// S_OK also when nothing was registered.
HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& info);

}  // namespace platform
