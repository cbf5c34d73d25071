#pragma once

#include <optional>
#include <string>

#include "platform/com/Unknown.h"
#include "platform/library/SharedLibrary.h"

// The engine library, reached only through its four exports as a SAPI host
// reaches an in-process COM server.

namespace sonvel {

class EngineLibrary {
 public:
  using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
  using PlainFunction = HRESULT (*)();

  // Throws std::runtime_error when it cannot be loaded or lacks an export.
  explicit EngineLibrary(const std::string& path);
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  // DllGetClassObject, then the factory's CreateInstance.
  HRESULT CreateInstance(REFCLSID classId, REFIID interfaceId, void** object) const;
  HRESULT Register() const { return registerServer_(); }
  HRESULT Unregister() const { return unregisterServer_(); }
  HRESULT CanUnloadNow() const { return canUnloadNow_(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  platform::SharedLibrary library_;
  GetClassObjectFunction getClassObject_ = nullptr;
  PlainFunction canUnloadNow_ = nullptr;
  PlainFunction registerServer_ = nullptr;
  PlainFunction unregisterServer_ = nullptr;
};

// Where the engine is: the explicit path; else the library registered for
// the class; else the one built with this host; else the installed one
// beside it.
std::string FindEngineLibrary(const std::string& explicitPath, const CLSID& classId);

// The engine's class: the registered ProgID's, else the one it is built with.
CLSID EngineClassId();

// "0x80004005".
std::string HresultText(HRESULT result);

}  // namespace sonvel
