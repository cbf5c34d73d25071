#pragma once

#include <cstddef>

// COM's task allocator (CoTaskMemAlloc / CoTaskMemFree on Windows): memory
// handed across an interface is allocated here and freed by the receiver.

namespace platform {

void* TaskMemAlloc(size_t size);
// Null is allowed and does nothing.
void TaskMemFree(void* block);

}  // namespace platform
