/*
 * Reads the engine's file name from a configuration file of one option a line. A file that cannot
 * be opened costs only a warning and leaves the defaults, while a bad value for the known option
 * throws.
 */
#include "tools/sd_sonvel/ModuleConfig.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sonvel::module {

namespace {

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// The value after the option's name, without its quotes; nothing for an
// unclosed quote.
bool Value(const std::string& rest, std::string& value) {
  std::string text = Trim(rest);
  if (text.empty() || text[0] != '"') {
    value = text;
    return true;
  }
  size_t close = text.find('"', 1);
  // Only blanks may follow the closing quote, so a comment after a quoted value is refused too.
  if (close == std::string::npos || !Trim(text.substr(close + 1)).empty()) return false;
  value = text.substr(1, close - 1);
  return true;
}

}  // namespace

ModuleConfig ReadModuleConfig(const std::string& path, std::string& warning) {
  ModuleConfig config;
  warning.clear();
  if (path.empty()) return config;
  std::ifstream file(path);
  if (!file) {
    warning = "cannot read " + path + " (" + std::strerror(errno) + "); using the defaults";
    return config;
  }
  std::string line;
  // Blank lines and comments are counted as well, so that the number in the error is the line's
  // place in the file.
  for (int number = 1; std::getline(file, line); ++number) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    size_t blank = text.find_first_of(" \t");
    std::string name = text.substr(0, blank);
    if (name != "SonvelEngine") continue;
    std::string value;
    // The test for a missing blank comes first, as substr would throw its own exception at npos.
    if (blank == std::string::npos || !Value(text.substr(blank), value) || value.empty()) {
      throw std::runtime_error(path + " line " + std::to_string(number) + ": " + name + " needs a file name");
    }
    // When the option stands twice, the later line wins.
    config.engineLibrary = value;
  }
  return config;
}

}  // namespace sonvel::module
