/*
 * Turns the engine's trace text into the units one module sent, walking it line by line with a
 * brace depth as its only sense of structure.
 */
#include "tests/windows/EngineTrace.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string Trimmed(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

std::vector<TracedUnit> UnitsSentBy(const std::string& trace, const std::string& module) {
  std::vector<TracedUnit> units;
  std::istringstream lines(trace);
  std::string line;
  const std::string header = "Engine" + module;
  bool inBlock = false;
  bool inInfo = false;
  int depth = 0;
  while (std::getline(lines, line)) {
    std::string text = Trimmed(line);
    if (!inBlock) {
      // The header must start in the first column, so an indented line with the same text opens no
      // block.
      inBlock = text == header && !line.empty() && line[0] == 'E';
      depth = 0;
      continue;
    }
    if (text == "{") {
      ++depth;
      continue;
    }
    if (text == "}") {
      // Depth 1 is the block, 2 a unit and 3 its INFO list, so the brace that leaves depth 3 ends
      // the records.
      if (inInfo && depth == 3) inInfo = false;
      if (--depth == 0) inBlock = false;
      continue;
    }
    if (text.rfind("Unit(", 0) == 0) {
      units.emplace_back();
    } else if (units.empty()) {
      continue;
    } else if (text == "INFO") {
      inInfo = true;
    } else if (inInfo && depth == 3) {
      units.back().records.push_back(text);
    } else if (text.rfind("DATA(", 0) == 0) {
      // "DATA(12" gives 12; a unit without such a line keeps -1.
      units.back().dataLength = std::strtol(text.c_str() + 5, nullptr, 10);
    }
  }
  return units;
}

std::string ReadWholeFile(const std::wstring& path) {
  std::string content;
  FILE* file = _wfopen(path.c_str(), L"rb");
  // An unreadable file gives the same empty string as an empty one.
  if (file == nullptr) return content;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  std::fclose(file);
  return content;
}
