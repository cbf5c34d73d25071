/*
 * Carries out COM's four library entry points: registration uses the library's own path, class
 * requests lead to the shared factory, and unloading depends on the module's counts.
 */
#include "engine/sapi/ServerExports.h"

#include "engine/sapi/ComRegistration.h"
#include "engine/sapi/EngineIds.h"
#include "engine/sapi/ServerModule.h"
#include "engine/sapi/SonvelClassFactory.h"

namespace snv {

HRESULT RegisterServer() {
  std::string path = ServerModule::LibraryPath();
  if (path.empty()) return E_FAIL;
  return ComRegistration::Register(path);
}

HRESULT UnregisterServer() { return ComRegistration::Unregister(); }

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // One class is served; *ppv is already null, so a refusal leaves no stale pointer.
  if (!IsEqualCLSID(rclsid, CLSID_SonvelTTSEngine)) return CLASS_E_CLASSNOTAVAILABLE;
  return SonvelClassFactory::Instance().QueryInterface(riid, ppv);
}

HRESULT CanUnloadNow() { return ServerModule::CanUnload() ? S_OK : S_FALSE; }

}  // namespace snv
