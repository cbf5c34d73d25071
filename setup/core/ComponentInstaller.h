#pragma once

#include "setup/core/InstallContext.h"

namespace snvsetup {

// Whether any file the component would copy has a destination that cannot
// be opened for reading and writing.
bool ComponentInUse(const InstallContext& context, const Component& component);

// Installs one component: PreRun, its files (or their ".rename" copies and
// "Boot.inf" when in use), then registry values, shortcuts, Inf entries and
// the uninstall entry (or the RunOnce entry when in use), PostRun. 0 on
// success, -1 on the first failure that stops an installation.
int InstallComponent(InstallContext& context, Component& component);

}  // namespace snvsetup
