#pragma once

#include <string>
#include <vector>

// The voices of the engine's catalogue, read from the font files of the
// data directory the engine itself would use.

namespace sonvel {

struct CatalogueVoice {
  std::string name;
  std::string file;
};

// The data directory for the engine library at that path.
std::string EngineDataDirectory(const std::string& libraryPath);
// The voices in catalogue order.
std::vector<CatalogueVoice> CatalogueVoices(const std::string& directory);

}  // namespace sonvel
