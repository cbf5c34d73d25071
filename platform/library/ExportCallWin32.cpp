/*
 * Calls an untyped export address as WINAPI; on 32-bit Windows a mismatched convention would
 * unbalance the stack.
 */
#include <windows.h>

#include "platform/library/ExportCall.h"

namespace platform {

long CallExport(void* function) { return reinterpret_cast<LONG(WINAPI*)()>(function)(); }

long CallExportWithText(void* function, const char* text) {
  return reinterpret_cast<LONG(WINAPI*)(const char*)>(function)(text);
}

}  // namespace platform
