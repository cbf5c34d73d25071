#pragma once

#include "platform/com/ComTypes.h"

// What the library's four exports do; SonvelSAPI.cpp exports them under
// COM's names.

namespace snv {

HRESULT RegisterServer();
HRESULT UnregisterServer();
HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT CanUnloadNow();

}  // namespace snv
