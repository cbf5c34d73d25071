#include <cstdio>

#include "platform/file/FilePath.h"

namespace platform {

// The system takes the UTF-8 bytes as they are.
std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace platform
