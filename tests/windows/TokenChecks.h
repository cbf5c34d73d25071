#pragma once

#include <string>

#include "platform/sapi/SapiInterfaces.h"
#include "tests/windows/Checks.h"

// The engine's voice token and its data folder.

// SetObjectToken and GetObjectToken with a token of the client's own.
void CheckToken(Checks& checks, ISpTTSEngine* engine, REFCLSID clsid);
// The data folder from EnginePath, and the voices of a token by name, with
// new engine objects; leaves no EnginePath behind.
void CheckDataFolder(Checks& checks, REFCLSID clsid, const std::wstring& machineFolder, const std::wstring& userFolder);
