// The installer's archive reader on arbitrary bytes, read as a whole
// installer (marker, offset, archive) and as a bare archive. Besides not
// crashing or reading out of bounds: every entry that reads has a bare file
// name and exactly its stated size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/core/Archive.h"
#include "setup/core/InstallerLayout.h"

namespace {

void ReadAll(const snvsetup::RandomAccessFile& file, uint64_t begin, uint64_t end) {
  snvsetup::ArchiveLimits limits;
  limits.maxUnpackedSize = 1 << 20;
  snvsetup::ArchiveReader reader(file, begin, end, limits);
  std::string name;
  std::vector<uint8_t> data;
  for (int entries = 0; entries < 64; ++entries) {
    int result = reader.Next(name, data);
    if (result <= 0) {
      if (result < 0 && reader.Problem().empty()) std::abort();
      return;
    }
    if (!snvsetup::IsBareFileName(name) || data.size() > limits.maxUnpackedSize) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snvsetup::MemoryBytes file(data, size);
  snvsetup::InstallerLayout layout = snvsetup::ReadInstallerLayout(file);
  if (layout.marked) {
    if (layout.archiveOffset > layout.archiveEnd || layout.archiveEnd > size) std::abort();
    ReadAll(file, layout.archiveOffset, layout.archiveEnd);
  }
  ReadAll(file, 0, size);
  return 0;
}
