#pragma once

#include <string>

#include "setup/core/ProfileFile.h"

namespace snvsetup {

class SetupSystem;

// The first rule of the Directory section that applies, in the order the
// lines stand:
//   HKCU|HKLM|HKCR,<drive types>,<key>,<value>[,<subdirectory>]
//   FILE,<drive types>,<path>
//   SYSTEM | WINDOWS
// Drive types are letters: L fixed, R removable, N network, C CD-ROM; a
// path on none of these applies whatever is listed. The destination comes
// back in short form with one trailing separator; false when no rule
// applies.
bool ResolveDestination(const ProfileFile& script, const std::string& section, SetupSystem& system,
                        std::string& destination);

}  // namespace snvsetup
