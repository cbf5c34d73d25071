#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontScanner.h"

// The engine's speech fonts: the font files in the order they were scanned,
// each with its components, and the catalogue of components over all files
// (one entry per UUID, supplied by the first file scanned that has it).

namespace snv {

inline constexpr ChunkId ChunkIdFONT = MakeChunkId("FONT");

class FontCatalogue {
 public:
  bool HasFile(const std::string& path) const;
  // Appends the record and catalogues each of its entries whose UUID is new.
  void AddFile(FontFileRecord record);

  const std::vector<FontFileRecord>& Files() const { return files_; }
  // Font files that were scanned and skipped: damaged, or holding no
  // component.
  void AddSkippedFile(const std::string& path) { skipped_.push_back(path); }
  const std::vector<std::string>& SkippedFiles() const { return skipped_; }
  const std::vector<CatalogueEntry>& Entries() const { return entries_; }
  std::vector<CatalogueEntry>& Entries() { return entries_; }

  // The first file (in list order) with a component of this UUID.
  const FontFileRecord* FileProviding(const Uuid& uuid) const;

  // The counts as of the last Recount: entries, and "FONT" entries.
  void Recount();
  size_t EntryCount() const { return entryCount_; }
  size_t VoiceCount() const { return voiceCount_; }

  // Files being loaded right now, innermost last, with their chunk trees: a
  // file is never loaded again from within its own loading. A load made to
  // select one entry remembers it: of the file's "FONT" chunks only that
  // voice's is taken.
  // The tree of a file being loaded; nullptr when it is not.
  ChunkNode* LoadingTree(const std::string& path) const;
  void BeginLoading(const std::string& path, ChunkNode& root, const CatalogueEntry* selecting);
  void EndLoading() { loading_.pop_back(); }
  // The entry the innermost load selects; nullptr for a plain load.
  const CatalogueEntry* Selecting() const;

 private:
  std::vector<FontFileRecord> files_;
  std::vector<std::string> skipped_;
  std::vector<CatalogueEntry> entries_;
  struct Loading {
    std::string path;
    ChunkNode* root;
    bool selecting;
    CatalogueEntry entry;
  };
  std::vector<Loading> loading_;
  size_t entryCount_ = 0;
  size_t voiceCount_ = 0;
};

}  // namespace snv
