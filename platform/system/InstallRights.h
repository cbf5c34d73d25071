#pragma once

namespace platform {

// Whether this process may install software: on Windows NT its token holds
// the built-in Administrators or Power Users group; elsewhere (older
// Windows, other systems, where the installer writes to the user's own
// folders and registry) the check passes.
bool HasInstallRights();

}  // namespace platform
