#include "engine/sapi/SonvelClassFactory.h"

#include <mutex>

#include "engine/sapi/ServerModule.h"
#include "engine/sapi/SonvelTTSEngine.h"

namespace snv {

SonvelClassFactory& SonvelClassFactory::Instance() {
  // Built once under the lock of a function-local static and kept for the
  // library's lifetime; references do not end it.
  static SonvelClassFactory factory;
  return factory;
}

HRESULT SonvelClassFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SonvelClassFactory::AddRef() { return 2; }

ULONG SonvelClassFactory::Release() { return 1; }

HRESULT SonvelClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  return SonvelTTSEngine::Create(pUnkOuter, riid, ppvObject);
}

HRESULT SonvelClassFactory::LockServer(BOOL fLock) {
  if (fLock != 0) {
    ServerModule::Lock();
  } else {
    ServerModule::Unlock();
  }
  return S_OK;
}

}  // namespace snv
