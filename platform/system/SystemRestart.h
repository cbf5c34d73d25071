#pragma once

#include <string>

namespace platform {

// Restarts the computer, closing running programs by force; on Windows NT
// after enabling the shutdown privilege. False, with the reason, when the
// system refuses, or where an installer does not restart the machine
// (systems other than Windows).
bool RestartSystem(std::string& problem);

}  // namespace platform
