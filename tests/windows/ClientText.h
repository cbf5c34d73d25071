#pragma once

#include <windows.h>

#include <string>

// Small helpers of the COM client.

// The registry view of the DLL under test: the client is built for the
// same width.
inline constexpr REGSAM kRegistryView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

// ASCII for messages; anything else becomes '?'.
std::string Narrow(const std::wstring& text);
// "{XXXXXXXX-...}" as the registry writes it.
std::wstring GuidText(REFGUID guid);
