#pragma once

#include <optional>
#include <string>

// Reading an input file of a tool. When it cannot be read, the message says
// why in words: it does not exist, it may not be read, it is a directory.

namespace tools {

// Why the file cannot be opened for reading; nullopt when it can.
std::optional<std::string> InputFileProblem(const std::string& path);

// The whole file; throws std::runtime_error "PATH: cannot be opened: why"
// or "PATH: cannot be read: why".
std::string ReadInputFile(const std::string& path);

}  // namespace tools
