/*
 * Finds the engine library, loads it and creates COM objects from it without a system COM runtime.
 * FindEngineLibrary and EngineClassId consult the registry first and fall back to built-in choices
 * when it gives nothing usable. The EngineLibrary constructor resolves all four exports at once,
 * so a constructed object can call any of them without a check.
 */
#include "tools/enginehost/EngineLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"

namespace sonvel {

namespace reg = platform::registry;

namespace {

template <typename Function>
Function Export(const platform::SharedLibrary& library, const char* name, const std::string& path) {
  void* symbol = library.Symbol(name);
  if (symbol == nullptr) throw std::runtime_error(path + " has no export " + name);
  return reinterpret_cast<Function>(symbol);
}

std::string ExecutableDirectory() {
  // The link names the running program itself, whatever the working directory or the way it was
  // started.
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// Empty when the class is not registered or its key has no default value, so that the search goes
// on to the next place.
std::string RegisteredServer(const CLSID& classId) {
  reg::Key key;
  if (key.Open(reg::Root::ClassesRoot, "CLSID\\" + platform::GuidToString(classId) + "\\InprocServer32") !=
      reg::kSuccess) {
    return {};
  }
  std::string path;
  return key.QueryString("", path) == reg::kSuccess ? path : std::string();
}

}  // namespace

EngineLibrary::EngineLibrary(const std::string& path) : path_(path) {
  std::string problem;
  if (!library_.Open(path, problem)) throw std::runtime_error("cannot load the engine: " + problem);
  getClassObject_ = Export<GetClassObjectFunction>(library_, "DllGetClassObject", path);
  canUnloadNow_ = Export<PlainFunction>(library_, "DllCanUnloadNow", path);
  registerServer_ = Export<PlainFunction>(library_, "DllRegisterServer", path);
  unregisterServer_ = Export<PlainFunction>(library_, "DllUnregisterServer", path);
}

// COM asks before it unloads a server; an engine that still holds objects
// after the host released all of its own has leaked them.
EngineLibrary::~EngineLibrary() {
  // Runs before library_ is destroyed, since members go after the destructor's body; the export is
  // still there to call.
  if (canUnloadNow_ != nullptr && canUnloadNow_() != S_OK) {
    std::fprintf(stderr, "sonvel: warning: the engine still holds objects at unload\n");
  }
}

// The object is set to null first, so a caller sees no stale pointer after a failure. The factory
// is needed for this one call and released whether or not it succeeds; a created object has its
// own reference.
HRESULT EngineLibrary::CreateInstance(REFCLSID classId, REFIID interfaceId, void** object) const {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT result = getClassObject_(classId, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(result)) return result;
  if (factory == nullptr) return E_POINTER;
  result = factory->CreateInstance(nullptr, interfaceId, object);
  factory->Release();
  return result;
}

std::string FindEngineLibrary(const std::string& explicitPath, const CLSID& classId) {
  // Not tested for access: a wrong explicit path should fail when it is loaded, not lead silently
  // to another engine.
  if (!explicitPath.empty()) return explicitPath;
  std::string registered = RegisteredServer(classId);
  // A registration can outlive its library, so one that cannot be read is passed over.
  if (!registered.empty() && access(registered.c_str(), R_OK) == 0) return registered;
#ifdef SONVEL_BUILT_ENGINE
  if (access(SONVEL_BUILT_ENGINE, R_OK) == 0) return SONVEL_BUILT_ENGINE;
#endif
  // Installed: beside the programs in PREFIX/bin, or beside the modules in
  // PREFIX/lib/speech-dispatcher-modules.
  for (const char* relative : {"/../lib/sonvel/libSonvelSAPI.so", "/../sonvel/libSonvelSAPI.so"}) {
    // From /usr/bin the first form gives /usr/lib/sonvel; from /usr/lib/speech-dispatcher-modules
    // the second gives the same folder.
    std::string installed = ExecutableDirectory() + relative;
    if (access(installed.c_str(), R_OK) == 0) return installed;
  }
  throw std::runtime_error("cannot find the engine library (name it with --engine FILE)");
}

CLSID EngineClassId() {
  reg::Key key;
  std::string text;
  if (key.Open(reg::Root::ClassesRoot, "SonvelSAPI.SonvelTTSEngine\\CLSID") == reg::kSuccess &&
      key.QueryString("", text) == reg::kSuccess) {
    // Text that is not a GUID counts as no registration.
    if (std::optional<CLSID> registered = platform::GuidFromString(text)) return *registered;
  }
  return snv::CLSID_SonvelTTSEngine;
}

std::string HresultText(HRESULT result) {
  char text[16];
  // The cast prints a failure, which is negative as a signed number, as its eight hex digits; ten
  // characters and the terminator fit in 16.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

}  // namespace sonvel
