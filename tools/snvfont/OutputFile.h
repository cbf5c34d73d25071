#pragma once

#include <optional>
#include <string>
#include <string_view>

// snvfont's own names for the tools' output and input files
// (tools/common): an output replaces only a regular file, whole.

namespace snvfont {

// tools::WriteWholeFile: throws std::runtime_error "cannot write PATH: why".
void WriteOutputFile(const std::string& path, std::string_view bytes);

// The whole file as bytes; nullopt when it cannot be read (ReadInputFile
// says why).
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace snvfont
