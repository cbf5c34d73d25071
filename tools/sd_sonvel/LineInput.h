#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The commands from speech-dispatcher, one per line, and the blocks of
// lines that follow some of them, closed by a line holding a single dot (a
// line of the text that starts with a dot has one more dot before it).

namespace sonvel::module {

class LineInput {
 public:
  explicit LineInput(FILE* input) : input_(input) {}
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // The next line without its line break; nothing at the end of the input.
  std::optional<std::string> Line();
  // The lines up to the closing dot; nothing when the input ends first.
  std::optional<std::vector<std::string>> Block();

 private:
  FILE* input_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace sonvel::module
