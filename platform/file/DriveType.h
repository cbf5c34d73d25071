#pragma once

#include <string>

namespace platform {

// The kind of drive a path lies on. Other: none of the four, for example a
// path without a drive (a relative one).
enum class DriveType { Other, Fixed, Removable, Network, CdRom };

// On Windows by the path's drive letter; elsewhere by the file system the
// nearest existing folder of an absolute path lies on (network and optical
// file systems by their type, every other one fixed).
DriveType DriveTypeOf(const std::string& path);

}  // namespace platform
