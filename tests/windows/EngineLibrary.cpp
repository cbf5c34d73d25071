/*
 * Loads the DLL from a given path and looks up its four COM entry points, counting a failed check
 * for the load or an export that fails and leaving that pointer null.
 */
#include "tests/windows/EngineLibrary.h"

EngineLibrary LoadEngineLibrary(Checks& checks, const std::wstring& path) {
  EngineLibrary library;
  library.module = LoadLibraryW(path.c_str());
  if (!checks.Expect(library.module != nullptr, "the DLL loads")) return library;
  wchar_t full[MAX_PATH] = {};
  // The loader's own full path, which CheckRegistered later compares with the paths in the
  // registry.
  GetModuleFileNameW(library.module, full, MAX_PATH);
  library.path = full;
  auto find = [&](const char* name) {
    auto function = reinterpret_cast<DllFunction>(reinterpret_cast<void*>(GetProcAddress(library.module, name)));
    checks.Expect(function != nullptr, std::string("the DLL exports ") + name);
    return function;
  };
  library.canUnloadNow = find("DllCanUnloadNow");
  library.registerServer = find("DllRegisterServer");
  library.unregisterServer = find("DllUnregisterServer");
  // Looked up apart from the others because its signature does not fit DllFunction.
  library.getClassObject = reinterpret_cast<ClassObjectFunction>(
      reinterpret_cast<void*>(GetProcAddress(library.module, "DllGetClassObject")));
  checks.Expect(library.getClassObject != nullptr, "the DLL exports DllGetClassObject");
  return library;
}
