#pragma once

#include <string>
#include <string_view>

namespace snvsetup {

// What the script's variables stand for while one component installs.
struct Variables {
  std::string destPath;       // "$DestPath$": short form, no trailing separator
  std::string sourcePath;     // "$SourcePath$": short form, no trailing separator
  std::string logFile;        // "$LogFile$"
  std::string section;        // "$Section$"
  std::string friendly;       // "$Friendly$"
  std::string uninstallFile;  // "$UninstallFile$"
};

// Replaces every variable in the text; a "$" that starts none is kept.
std::string Expand(std::string_view text, const Variables& variables);

}  // namespace snvsetup
