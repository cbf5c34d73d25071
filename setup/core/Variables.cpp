/*
 * Replaces the script's variables in one pass from left to right. Inserted values are not scanned
 * again, so a "$" inside a path stays as it is. Names match by exact case.
 */
#include "setup/core/Variables.h"

namespace snvsetup {

std::string Expand(std::string_view text, const Variables& variables) {
  const std::pair<std::string_view, const std::string*> names[] = {
      {"$DestPath$", &variables.destPath},   {"$SourcePath$", &variables.sourcePath},
      {"$LogFile$", &variables.logFile},     {"$Section$", &variables.section},
      {"$Friendly$", &variables.friendly},   {"$UninstallFile$", &variables.uninstallFile},
  };
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '$') {
      for (const auto& [name, value] : names) {
        if (text.substr(i, name.size()) == name) {
          result += *value;
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    // In "$$Section$" the first "$" starts no name and is copied; the variable after it is still
    // replaced.
    if (!replaced) result += text[i++];
  }
  return result;
}

}  // namespace snvsetup
