/*
 * Writes and removes the registry entries through which COM finds the engine class. Register
 * builds a table of rows and hands them one by one to Write; the type library follows only when
 * every row has succeeded. Unregister deletes the key trees and the type library entry without
 * looking at the single results.
 */
#include "engine/sapi/ComRegistration.h"

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeLibrary.h"
#include "platform/registry/Registry.h"

namespace snv {

namespace {

using platform::registry::Key;
using platform::registry::Root;

constexpr platform::TypeLibraryInfo TypeLibrary{LIBID_SONVELSAPILib, ComRegistration::TypeLibraryName, 1, 0};

struct Entry {
  std::string path;
  std::string name;  // empty: the default value
  std::string value;
  // True creates the key and sets no value, as for Programmable; false with an empty value would
  // write an empty string.
  bool keyOnly;
};

// Success, 0, becomes S_OK; error 5, access denied, becomes 0x80070005, which FAILED recognizes.
HRESULT FromRegistry(long error) { return HRESULT_FROM_WIN32(static_cast<unsigned long>(error)); }

HRESULT Write(const Entry& entry) {
  Key key;
  long error = key.Create(Root::ClassesRoot, entry.path);
  if (error == platform::registry::kSuccess && !entry.keyOnly) error = key.SetString(entry.name, entry.value);
  return FromRegistry(error);
}

HRESULT Delete(const std::string& path) {
  long error = platform::registry::DeleteTree(Root::ClassesRoot, path);
  // A key that is already gone counts as deleted.
  return error == platform::registry::kFileNotFound ? S_OK : FromRegistry(error);
}

}  // namespace

std::string ComRegistration::ClassKeyPath() { return "CLSID\\" + platform::GuidToString(CLSID_SonvelTTSEngine); }

HRESULT ComRegistration::Register(const std::string& libraryPath) {
  const std::string classId = platform::GuidToString(CLSID_SonvelTTSEngine);
  const std::string classKey = ClassKeyPath();
  const std::string progId = ProgId;
  const std::string independent = IndependentProgId;
  // Rows may share a path: InprocServer32 appears once for its default value and once for
  // ThreadingModel, so Create has to accept a key that already exists.
  const Entry entries[] = {
      {progId, "", ClassName, false},
      {progId + "\\CLSID", "", classId, false},
      {independent, "", ClassName, false},
      {independent + "\\CLSID", "", classId, false},
      {independent + "\\CurVer", "", progId, false},
      {classKey, "", ClassName, false},
      {classKey + "\\ProgID", "", progId, false},
      {classKey + "\\VersionIndependentProgID", "", independent, false},
      {classKey + "\\Programmable", "", "", true},
      {classKey + "\\InprocServer32", "", libraryPath, false},
      {classKey + "\\InprocServer32", "ThreadingModel", "Apartment", false},
      {classKey + "\\TypeLib", "", platform::GuidToString(LIBID_SONVELSAPILib), false},
  };
  for (const Entry& entry : entries) {
    HRESULT result = Write(entry);
    if (FAILED(result)) return result;
  }
  return platform::RegisterTypeLibrary(TypeLibrary, libraryPath);
}

HRESULT ComRegistration::Unregister() {
  // Removal goes on past a failure so that as much as possible goes.
  Delete(ProgId);
  Delete(IndependentProgId);
  // The path must include the class GUID, because the whole tree below it goes.
  Delete(ClassKeyPath());
  platform::UnregisterTypeLibrary(TypeLibrary);
  return S_OK;
}

}  // namespace snv
