#pragma once

#include <optional>
#include <string>

#include "platform/com/ComTypes.h"

// GUID text in the registry's form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal.

namespace platform {

std::string GuidToString(REFGUID guid);
// Accepts either case; the braces are required.
std::optional<GUID> GuidFromString(const std::string& text);

}  // namespace platform
