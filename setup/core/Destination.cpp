/*
 * Finds a component's destination directory from the rules in a script section. ResolveDestination
 * splits each line into fields and has RulePath turn them into a path, where an empty path means
 * that the rule does not apply. The first path found wins, so the order of the lines is the order
 * of preference.
 */
#include "setup/core/Destination.h"

#include <vector>

#include "platform/registry/Registry.h"
#include "setup/core/RegistryRoots.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace {

char DriveLetter(platform::DriveType type) {
  switch (type) {
    case platform::DriveType::Fixed: return 'L';
    case platform::DriveType::Removable: return 'R';
    case platform::DriveType::Network: return 'N';
    case platform::DriveType::CdRom: return 'C';
    case platform::DriveType::Other: break;
  }
  return 0;
}

bool DriveListed(const std::string& path, const std::string& letters, SetupSystem& system) {
  char letter = DriveLetter(system.DriveTypeOf(path));
  if (letter == 0) return true;
  for (char c : letters) {
    // Lower case counts too: for 'L' the second test compares with 'l'. The field is a plain run
    // of letters, so "LN" allows fixed and network drives.
    if (c == letter || c == letter - 'A' + 'a') return true;
  }
  return false;
}

// The path the rule names, or empty when it does not apply.
std::string RulePath(const std::vector<std::string>& fields, SetupSystem& system) {
  if (fields.empty()) return {};
  const std::string& kind = fields[0];
  platform::registry::Root root{};
  if (RootFromName(kind, root)) {
    // The subdirectory is optional, but root, drive types, key and value name must be there.
    if (fields.size() < 4) return {};
    platform::registry::Key key;
    std::string value;
    // A missing key, a missing value and an empty value all just pass the turn to the next rule.
    if (key.Open(root, fields[2]) != platform::registry::kSuccess ||
        key.QueryString(fields[3], value) != platform::registry::kSuccess || value.empty()) {
      return {};
    }
    std::string path = NativePath(value);
    if (!DriveListed(path, fields[1], system)) return {};
    // The drive was checked on the registry's path alone. With C:\Example in the registry and
    // Voices as the fifth field, the result is C:\Example\Voices.
    if (fields.size() > 4 && !fields[4].empty()) path = JoinPath(path, NativePath(fields[4]));
    return path;
  }
  if (EqualsIgnoringCase(kind, "FILE")) {
    if (fields.size() < 3 || fields[2].empty()) return {};
    std::string path = NativePath(fields[2]);
    return DriveListed(path, fields[1], system) ? path : std::string();
  }
  // These two have no drive types, so no drive check applies.
  if (EqualsIgnoringCase(kind, "SYSTEM")) return system.SystemDirectory();
  if (EqualsIgnoringCase(kind, "WINDOWS")) return system.WindowsDirectory();
  return {};
}

}  // namespace

bool ResolveDestination(const ProfileFile& script, const std::string& section, SetupSystem& system,
                        std::string& destination) {
  for (const ProfileLine& line : script.Lines(section)) {
    std::string path = RulePath(SplitFields(line.value), system);
    if (path.empty()) continue;
    destination = WithTrailingSeparator(system.ShortPath(WithoutTrailingSeparator(path)));
    return true;
  }
  // The caller's destination is left as it was.
  return false;
}

}  // namespace snvsetup
