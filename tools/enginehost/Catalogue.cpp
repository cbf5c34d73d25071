/*
 * Lists the voices that the engine finds in a data directory. ReadCatalogue lets a short-lived
 * engine scan the fonts and copies names, paths and skipped files into a plain structure that
 * outlives it. The other functions work on that result alone, to warn about skipped files or to
 * explain why there is no voice.
 */
#include "tools/enginehost/Catalogue.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/chain/MainBase.h"
#include "engine/fonts/FontCatalogue.h"
#include "engine/sapi/EngineDataDirectory.h"

namespace sonvel {

std::string EngineDataDirectory(const std::string& libraryPath) { return snv::EngineDataDirectory::Find(libraryPath); }

VoiceCatalogue ReadCatalogue(const std::string& directory) {
  VoiceCatalogue catalogue;
  catalogue.directory = directory;
  std::error_code error;
  catalogue.directoryExists = !directory.empty() && std::filesystem::is_directory(directory, error);
  // No engine is made for an empty or missing directory; the result then has no voices, and
  // RequireVoices words the reason.
  if (!catalogue.directoryExists) return catalogue;
  snv::MainBase engine;
  engine.LoadFonts(directory);
  for (const snv::CatalogueEntry& entry : engine.Catalogue()) {
    if (entry.componentId != snv::ChunkIdFONT) continue;
    // A voice without a known font file is still listed, with an empty path.
    const snv::FontFileRecord* file = engine.Fonts().FileProviding(entry.uuid);
    catalogue.voices.push_back({entry.name, file != nullptr ? file->path : std::string()});
  }
  catalogue.skippedFiles = engine.Fonts().SkippedFiles();
  return catalogue;
}

void WarnAboutSkippedFiles(const VoiceCatalogue& catalogue) {
  for (const std::string& file : catalogue.skippedFiles)
    std::fprintf(stderr, "sonvel: warning: skipped %s: not a speech font, or damaged\n", file.c_str());
}

void RequireVoices(const VoiceCatalogue& catalogue) {
  if (!catalogue.voices.empty()) return;
  // An empty name also leaves directoryExists false, so it is tested first to get its own message.
  if (catalogue.directory.empty()) throw std::runtime_error("no voice found: the engine has no data directory");
  if (!catalogue.directoryExists)
    throw std::runtime_error("no voice found: the data directory " + catalogue.directory + " does not exist");
  throw std::runtime_error("no voice found in " + catalogue.directory);
}

}  // namespace sonvel
