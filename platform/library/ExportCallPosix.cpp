/*
 * Calls an untyped export address by casting it to a function pointer with the platform's default
 * convention.
 */
#include "platform/library/ExportCall.h"

namespace platform {

long CallExport(void* function) { return reinterpret_cast<long (*)()>(function)(); }

long CallExportWithText(void* function, const char* text) {
  return reinterpret_cast<long (*)(const char*)>(function)(text);
}

}  // namespace platform
