#pragma once

#include "platform/sapi/SapiInterfaces.h"
#include "tests/windows/Checks.h"
#include "tests/windows/EngineLibrary.h"

// What the DLL registers and embeds, and its class factory and exports.

// The engine's version-independent ProgID.
inline constexpr const wchar_t* kProgId = L"SonvelSAPI.SonvelTTSEngine";

// The COM registration DllRegisterServer wrote, and the type library.
void CheckRegistered(Checks& checks, const EngineLibrary& library, REFCLSID clsid);
void CheckResources(Checks& checks, const EngineLibrary& library);
// Removes the registration and writes it again.
void CheckUnregisterAndRegister(Checks& checks, const EngineLibrary& library, REFCLSID clsid);
void CheckClassObject(Checks& checks, const EngineLibrary& library, REFCLSID clsid);
// Releases the engine and sees the DLL become unloadable.
void CheckUnload(Checks& checks, const EngineLibrary& library, ISpTTSEngine*& engine);
