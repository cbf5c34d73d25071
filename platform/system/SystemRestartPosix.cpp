/*
 * Refuses with a fixed reason and leaves the machine alone.
 */
#include <string>

#include "platform/system/SystemRestart.h"

namespace platform {

bool RestartSystem(std::string& problem) {
  problem = "this system is not restarted by an installer";
  return false;
}

}  // namespace platform
