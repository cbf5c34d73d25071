#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// File names are UTF-8 text throughout the engine (the registry and the
// library path give them so). The system's own form differs: UTF-16 on
// Windows, where the narrow C library calls would read the name in the ANSI
// code page instead.

namespace platform {

std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 file name.
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace platform
