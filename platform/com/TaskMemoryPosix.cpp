/*
 * Backs the task allocator with malloc and free.
 */
#include "platform/com/TaskMemory.h"

#include <cstdlib>

namespace platform {

// malloc(0) may return null, which would look like a failure.
void* TaskMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void TaskMemFree(void* block) { std::free(block); }

}  // namespace platform
