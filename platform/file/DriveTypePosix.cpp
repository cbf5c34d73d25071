/*
 * Tells the drive type of an absolute path from the file system number that statfs reports. The
 * path need not exist: the search climbs from parent to parent until statfs succeeds.
 */
#include <sys/vfs.h>

#include <filesystem>
#include <string>

#include "platform/file/DriveType.h"

namespace platform {

namespace {

// statfs f_type numbers of <linux/magic.h>.
constexpr long kNfs = 0x6969;
constexpr long kSmb = 0x517B;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kCifs = 0xFF534D42;
constexpr long kIso9660 = 0x9660;
constexpr long kUdf = 0x15013346;

}  // namespace

DriveType DriveTypeOf(const std::string& path) {
  if (path.empty() || path[0] != '/') return DriveType::Other;
  // The nearest folder that exists tells the file system.
  std::filesystem::path folder(path);
  struct statfs info {};
  while (statfs(folder.c_str(), &info) != 0) {
    // The root is its own parent, so without this check the loop would never end if statfs failed
    // there too.
    if (folder == folder.root_path()) return DriveType::Fixed;
    folder = folder.parent_path();
  }
  switch (static_cast<long>(info.f_type)) {
    case kNfs:
    case kSmb:
    case kSmb2:
    case kCifs:
      return DriveType::Network;
    case kIso9660:
    case kUdf:
      return DriveType::CdRom;
    default:
      return DriveType::Fixed;
  }
}

}  // namespace platform
