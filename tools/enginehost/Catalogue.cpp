#include "tools/enginehost/Catalogue.h"

#include "engine/fonts/FontCatalogue.h"
#include "engine/chain/MainBase.h"
#include "engine/sapi/EngineDataDirectory.h"

namespace sonvel {

std::string EngineDataDirectory(const std::string& libraryPath) { return snv::EngineDataDirectory::Find(libraryPath); }

// The engine's own scan, so that the order is the engine's.
std::vector<CatalogueVoice> CatalogueVoices(const std::string& directory) {
  std::vector<CatalogueVoice> voices;
  if (directory.empty()) return voices;
  snv::MainBase engine;
  engine.LoadFonts(directory);
  for (const snv::CatalogueEntry& entry : engine.Catalogue()) {
    if (entry.componentId != snv::ChunkIdFONT) continue;
    const snv::FontFileRecord* file = engine.Fonts().FileProviding(entry.uuid);
    voices.push_back({entry.name, file != nullptr ? file->path : std::string()});
  }
  return voices;
}

}  // namespace sonvel
