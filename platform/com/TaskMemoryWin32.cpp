/*
 * Backs the task allocator with COM's own, so blocks can cross to other COM code.
 */
#include <objbase.h>

#include "platform/com/TaskMemory.h"

namespace platform {

void* TaskMemAlloc(size_t size) { return CoTaskMemAlloc(size == 0 ? 1 : size); }

void TaskMemFree(void* block) { CoTaskMemFree(block); }

}  // namespace platform
