/*
 * Registers a type library by writing its keys below HKEY_CLASSES_ROOT\TypeLib, and removes them
 * again. Registration sets the default values of four keys under the library's GUID and version;
 * removal works on the GUID key as a whole. Registry errors come back as HRESULTs.
 */
#include <filesystem>

#include "platform/com/Guid.h"
#include "platform/com/TypeLibrary.h"
#include "platform/registry/Registry.h"

namespace platform {

namespace {

using registry::Key;
using registry::Root;

std::string LibraryKeyPath(const TypeLibraryInfo& info) { return "TypeLib\\" + GuidToString(info.libraryId); }

// Both parts are decimal: major 5 and minor 4 give "5.4".
std::string VersionName(const TypeLibraryInfo& info) {
  return std::to_string(info.majorVersion) + "." + std::to_string(info.minorVersion);
}

long SetDefault(Root root, const std::string& path, const std::string& value) {
  Key key;
  long error = key.Create(root, path);
  if (error != registry::kSuccess) return error;
  return key.SetString("", value);
}

}  // namespace

HRESULT RegisterTypeLibrary(const TypeLibraryInfo& info, const std::string& libraryPath) {
  const std::string version = LibraryKeyPath(info) + "\\" + VersionName(info);
  // Follows the pointer size of this build, under the names Windows uses for its own platforms.
  const std::string platformName = sizeof(void*) == 8 ? "win64" : "win32";
  // The library's folder: "/opt/app/server.so" gives "/opt/app".
  const std::string helpDirectory = std::filesystem::path(libraryPath).parent_path().string();
  const std::pair<std::string, std::string> values[] = {
      {version, info.description},
      {version + "\\FLAGS", "0"},
      {version + "\\0\\" + platformName, libraryPath},
      {version + "\\HELPDIR", helpDirectory},
  };
  // Stops at the first error; keys already written stay until UnregisterTypeLibrary removes them.
  for (const auto& [path, value] : values) {
    long error = SetDefault(Root::ClassesRoot, path, value);
    if (error != registry::kSuccess) return HRESULT_FROM_WIN32(static_cast<unsigned long>(error));
  }
  return S_OK;
}

HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& info) {
  // Deletes from the GUID down, so other registered versions of the same library go too.
  long error = registry::DeleteTree(Root::ClassesRoot, LibraryKeyPath(info));
  if (error == registry::kSuccess || error == registry::kFileNotFound) return S_OK;
  return HRESULT_FROM_WIN32(static_cast<unsigned long>(error));
}

}  // namespace platform
