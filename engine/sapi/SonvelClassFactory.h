#pragma once

#include "platform/com/Unknown.h"

// The class factory of SonvelTTSEngine: one per library, created on first
// request and kept.

namespace snv {

class SonvelClassFactory final : public IClassFactory {
 public:
  static SonvelClassFactory& Instance();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  SonvelClassFactory() = default;
  ~SonvelClassFactory() = default;
};

}  // namespace snv
