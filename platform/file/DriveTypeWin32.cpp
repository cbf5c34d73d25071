/*
 * Tells the drive type from the path's leading drive letter alone; the path itself need not exist.
 * A network path that starts with two backslashes has no letter and gives Other.
 */
#include <windows.h>

#include <string>

#include "platform/file/DriveType.h"

namespace platform {

DriveType DriveTypeOf(const std::string& path) {
  bool letter = path.size() >= 2 && path[1] == ':' &&
                ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!letter) return DriveType::Other;
  // GetDriveTypeW takes a root folder with its backslash, so "d:\music" asks about "d:\".
  wchar_t root[] = {static_cast<wchar_t>(path[0]), L':', L'\\', L'\0'};
  switch (GetDriveTypeW(root)) {
    case DRIVE_FIXED: return DriveType::Fixed;
    case DRIVE_REMOVABLE: return DriveType::Removable;
    case DRIVE_REMOTE: return DriveType::Network;
    case DRIVE_CDROM: return DriveType::CdRom;
    // Includes RAM disks and letters with no drive behind them.
    default: return DriveType::Other;
  }
}

}  // namespace platform
