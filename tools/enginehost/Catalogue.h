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

struct VoiceCatalogue {
  std::string directory;
  bool directoryExists = false;
  std::vector<CatalogueVoice> voices;       // in catalogue order
  std::vector<std::string> skippedFiles;  // damaged font files, or ones without a component
};

// The data directory for the engine library at that path.
std::string EngineDataDirectory(const std::string& libraryPath);
// The engine's own scan of the directory, so that the order is the engine's.
VoiceCatalogue ReadCatalogue(const std::string& directory);
// Names each skipped file on standard error.
void WarnAboutSkippedFiles(const VoiceCatalogue& catalogue);
// Throws std::runtime_error saying why no voice can speak when the
// catalogue holds none.
void RequireVoices(const VoiceCatalogue& catalogue);

}  // namespace sonvel
