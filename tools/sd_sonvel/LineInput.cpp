/*
 * Reads the input line by line into one getline buffer that is reused and freed at the end; Block
 * is built on Line, so both advance the same position.
 */
#include "tools/sd_sonvel/LineInput.h"

#include <cstdlib>

namespace sonvel::module {

LineInput::~LineInput() { std::free(buffer_); }

std::optional<std::string> LineInput::Line() {
  ssize_t length = getline(&buffer_, &capacity_, input_);
  if (length < 0) return std::nullopt;
  std::string line(buffer_, static_cast<size_t>(length));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::vector<std::string>> LineInput::Block() {
  std::vector<std::string> lines;
  while (std::optional<std::string> line = Line()) {
    if (*line == ".") return lines;
    // A line ".." becomes "." as text; the closing dot was tested before this.
    if (line->starts_with("..")) line->erase(0, 1);
    lines.push_back(std::move(*line));
  }
  return std::nullopt;
}

}  // namespace sonvel::module
