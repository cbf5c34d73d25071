#pragma once

namespace platform {

// Calls a library's exported function in the system's calling convention
// for exports (__stdcall on 32-bit Windows): one without arguments
// returning a number (DllRegisterServer, DllUnregisterServer), and one
// taking a text (or a null pointer).
long CallExport(void* function);
long CallExportWithText(void* function, const char* text);

}  // namespace platform
