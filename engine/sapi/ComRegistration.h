#pragma once

#include <string>

#include "platform/com/ComTypes.h"

// The COM registration of the engine class below HKEY_CLASSES_ROOT: the two
// ProgIDs, the class key with its server path and threading model, and the
// type library.

namespace snv {

class ComRegistration {
 public:
  static constexpr const char* ClassName = "SonvelTTSEngine Class";
  static constexpr const char* ProgId = "SonvelSAPI.SonvelTTSEngine.1";
  static constexpr const char* IndependentProgId = "SonvelSAPI.SonvelTTSEngine";
  static constexpr const char* TypeLibraryName = "SonvelSAPI 1.0 Type Library";

  // Returns the first failing HRESULT or S_OK.
  static HRESULT Register(const std::string& libraryPath);
  // Removes the ProgIDs and the class key with everything below it, never
  // the "CLSID" key itself.
  static HRESULT Unregister();

  // "CLSID\{...}"
  static std::string ClassKeyPath();
};

}  // namespace snv
