/*
 * Writes the registry lines of a script section and undoes them one at a time from their recorded
 * form. WriteRegistryLines splits and expands a line and hands it to WriteValue, which chooses
 * between number and string through ParseDwordData; lines marked "uninstall" go into the
 * component's list section of the log. RemoveRecordedValue takes such a recorded line apart with
 * SplitFields again, so the recorded form and the splitting must change together.
 */
#include "setup/core/RegistryLines.h"

#include <cstdint>
#include <vector>

#include "platform/registry/Registry.h"
#include "setup/core/InstallLog.h"
#include "setup/core/RegistryRoots.h"
#include "setup/core/ScriptText.h"
#include "setup/core/Variables.h"

namespace snvsetup {

namespace registry = platform::registry;

namespace {

// A field as a recorded line carries it: quoted when it holds a comma.
std::string RecordedField(const std::string& field) {
  // Unquoted, a subkey such as Software\A,B would come back from SplitFields as two fields, and B
  // would pass for the value name.
  return field.find(',') == std::string::npos ? field : "\"" + field + "\"";
}

bool WriteValue(registry::Root root, const std::string& subkey, const std::string& name, const std::string& data) {
  registry::Key key;
  if (key.Create(root, subkey) != registry::kSuccess) return false;
  uint32_t number = 0;
  if (ParseDwordData(data, number)) return key.SetDword(name, number) == registry::kSuccess;
  return key.SetString(name, data) == registry::kSuccess;
}

}  // namespace

std::string RegistryListSection(const std::string& componentSection) { return componentSection + ".$reg"; }

bool ParseDwordData(const std::string& data, uint32_t& value) {
  if (data.size() < 3 || data[0] != '\'' || (data[1] != 'D' && data[1] != 'd')) return false;
  uint64_t number = 0;
  for (size_t i = 2; i < data.size(); ++i) {
    if (data[i] < '0' || data[i] > '9') return false;
    number = number * 10 + static_cast<uint64_t>(data[i] - '0');
    // Tested after each digit, so the 64-bit number cannot overflow. 'D4294967295 is accepted;
    // 'D4294967296 is refused, and WriteValue then stores it as a string.
    if (number > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

int WriteRegistryLines(const ProfileFile& script, const std::string& section, const Variables& variables,
                       const std::string& componentSection, InstallLog& log) {
  int failures = 0;
  for (const ProfileLine& line : script.Lines(section)) {
    std::vector<std::string> fields = SplitFields(line.value);
    registry::Root root{};
    if (fields.size() < 4 || !RootFromName(fields[0], root)) continue;
    const std::string& subkey = fields[1];
    std::string name = Expand(fields[2], variables);
    // Compared after expansion and with regard to case.
    if (name == "NULL") name.clear();
    std::string data = Expand(fields[3], variables);
    if (!WriteValue(root, subkey, name, data)) ++failures;
    if (fields.size() > 4 && EqualsIgnoringCase(fields[4], "uninstall")) {
      std::string recorded = std::string(ShortRootName(root)) + "," + RecordedField(subkey) + "," + RecordedField(name);
      log.AddPath(RegistryListSection(componentSection), recorded);
      log.File().Set(componentSection, "Registry", RegistryListSection(componentSection));
    }
  }
  return failures;
}

bool RemoveRecordedValue(const std::string& recorded) {
  std::vector<std::string> fields = SplitFields(recorded);
  registry::Root root{};
  // An empty subkey is refused before DeleteTree can be reached with a bare root.
  if (fields.size() < 2 || !RootFromName(fields[0], root) || fields[1].empty()) return false;
  // "HKCU,Software\X," splits into three fields with an empty last one and is handled like
  // "HKCU,Software\X".
  if (fields.size() < 3 || fields[2].empty()) {
    return registry::DeleteTree(root, fields[1]) == registry::kSuccess;
  }
  registry::Key key;
  if (key.Open(root, fields[1]) != registry::kSuccess) return false;
  return key.DeleteValue(fields[2]) == registry::kSuccess;
}

}  // namespace snvsetup
