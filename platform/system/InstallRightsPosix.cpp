/*
 * Answers the install check with a constant yes, asking nothing of the system.
 */
#include "platform/system/InstallRights.h"

namespace platform {

bool HasInstallRights() { return true; }

}  // namespace platform
