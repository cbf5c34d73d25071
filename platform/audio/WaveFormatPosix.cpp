#include <cstdint>

namespace platform {

// No wave device is queried on this system: every format is accepted.
bool SystemAcceptsFormat(uint32_t, uint16_t, uint16_t) { return true; }

}  // namespace platform
