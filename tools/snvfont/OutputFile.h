#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snvfont {

// Writes the bytes to a temporary file next to path and renames it over
// path, so that a failure never leaves a partial output; throws
// std::runtime_error naming the file.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace snvfont
