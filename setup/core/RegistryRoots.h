#pragma once

#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace snvsetup {

// "HKCU", "HKLM" and "HKCR", compared without regard to case.
bool RootFromName(std::string_view name, platform::registry::Root& root);
const char* ShortRootName(platform::registry::Root root);

}  // namespace snvsetup
