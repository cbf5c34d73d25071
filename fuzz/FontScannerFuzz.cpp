// The font scanner and the installer's reading on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/fonts/ContainerSource.h"
#include "engine/fonts/FontReadings.h"
#include "engine/fonts/FontScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<snv::CatalogueEntry> entries;
  snv::MemorySource scanSource(data, size);
  int found = snv::ScanFontSource(scanSource, entries);
  // A scan that succeeds gives entries, each with a distinct identity.
  if (found != 0 && entries.empty()) std::abort();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].uuid.IsNull() || entries[i].name.size() > snv::MaxCatalogueText) std::abort();
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (entries[i].uuid == entries[j].uuid) std::abort();
  }

  snv::MemorySource setupSource(data, size);
  snv::SetupReading setup;
  snv::ReadFontForSetup(setupSource, setup);
  return 0;
}
