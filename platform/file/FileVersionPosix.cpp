#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file/FilePath.h"
#include "platform/file/FileVersion.h"

namespace platform {

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoHead = 16;  // signature, structure version, file version MS and LS

uint32_t LoadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool ReadFileVersion(const std::string& path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  // Read in blocks that overlap by the head's size, so a signature on a
  // block boundary is seen.
  std::vector<unsigned char> block(1 << 16);
  size_t kept = 0;
  bool found = false;
  for (;;) {
    size_t got = std::fread(block.data() + kept, 1, block.size() - kept, file);
    size_t filled = kept + got;
    // The resource is 32-bit aligned inside its section.
    for (size_t i = 0; i + kFixedInfoHead <= filled; i += 4) {
      if (LoadU32(&block[i]) != kFixedInfoSignature) continue;
      mostSignificant = LoadU32(&block[i + 8]);
      leastSignificant = LoadU32(&block[i + 12]);
      found = true;
      break;
    }
    if (found || got == 0) break;
    kept = filled < kFixedInfoHead ? filled : kFixedInfoHead;
    kept -= kept % 4;
    std::memmove(block.data(), block.data() + filled - kept, kept);
  }
  std::fclose(file);
  return found;
}

}  // namespace platform
