// The exports of the SonvelSAPI library, under COM's names.

#include "engine/sapi/ServerExports.h"

extern "C" {

HRESULT STDMETHODCALLTYPE DllRegisterServer() { return snv::RegisterServer(); }

HRESULT STDMETHODCALLTYPE DllUnregisterServer() { return snv::UnregisterServer(); }

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return snv::GetClassObject(rclsid, riid, ppv);
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return snv::CanUnloadNow(); }

}  // extern "C"
