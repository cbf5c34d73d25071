#pragma once

#include <cstddef>

// Manual poisoning for AddressSanitizer builds: the engine heap marks its
// block headers and its free space as unaddressable, so that an overrun from
// one block into its neighbour is reported although both lie in one arena.
// In other builds these functions do nothing.

#if defined(__SANITIZE_ADDRESS__)
#define SNV_HEAP_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNV_HEAP_POISONING 1
#endif
#endif

#if defined(SNV_HEAP_POISONING)
#include <sanitizer/asan_interface.h>
#define SNV_NO_ADDRESS_CHECK __attribute__((no_sanitize("address")))
#else
#define SNV_NO_ADDRESS_CHECK
#endif

namespace snv::heap_poison {

inline void Poison(const void* start, size_t n) {
#if defined(SNV_HEAP_POISONING)
  __asan_poison_memory_region(start, n);
#else
  (void)start;
  (void)n;
#endif
}

inline void Unpoison(const void* start, size_t n) {
#if defined(SNV_HEAP_POISONING)
  __asan_unpoison_memory_region(start, n);
#else
  (void)start;
  (void)n;
#endif
}

}  // namespace snv::heap_poison
