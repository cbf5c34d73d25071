#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file version of a program's or library's version resource (the
// VS_FIXEDFILEINFO's most and least significant halves). False when the
// file has none. Elsewhere than on Windows the resource is found in the
// file's bytes by its signature, so Windows files carry theirs everywhere.
bool ReadFileVersion(const std::string& path, uint32_t& mostSignificant, uint32_t& leastSignificant);

}  // namespace platform
