/*
 * Keeps the scanned file records beside a flat list of components in which a UUID stands once.
 * AddFile feeds both lists, while Recount alone renews the totals and so has to run after files
 * are added. A separate stack follows the loads in progress, and its top decides what Selecting
 * returns.
 */
#include "engine/fonts/FontCatalogue.h"

#include <algorithm>

namespace snv {

bool FontCatalogue::HasFile(const std::string& path) const {
  return std::any_of(files_.begin(), files_.end(), [&](const FontFileRecord& f) { return f.path == path; });
}

void FontCatalogue::AddFile(FontFileRecord record) {
  for (const CatalogueEntry& entry : record.entries) {
    bool known = std::any_of(entries_.begin(), entries_.end(), [&](const CatalogueEntry& e) { return e.uuid == entry.uuid; });
    if (!known) entries_.push_back(entry);
  }
  files_.push_back(std::move(record));
}

// Searches the file records, because the flat list does not say which file an entry came from.
const FontFileRecord* FontCatalogue::FileProviding(const Uuid& uuid) const {
  for (const FontFileRecord& file : files_)
    for (const CatalogueEntry& entry : file.entries)
      if (entry.uuid == uuid) return &file;
  return nullptr;
}

void FontCatalogue::Recount() {
  entryCount_ = entries_.size();
  voiceCount_ = static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const CatalogueEntry& e) { return e.componentId == ChunkIdFONT; }));
}

ChunkNode* FontCatalogue::LoadingTree(const std::string& path) const {
  for (const Loading& loading : loading_)
    if (loading.path == path) return loading.root;
  return nullptr;
}

void FontCatalogue::BeginLoading(const std::string& path, ChunkNode& root, const CatalogueEntry* selecting) {
  // The selected entry is copied, but the root is held by pointer and must live until EndLoading.
  loading_.push_back({path, &root, selecting != nullptr, selecting != nullptr ? *selecting : CatalogueEntry{}});
}

const CatalogueEntry* FontCatalogue::Selecting() const {
  if (loading_.empty() || !loading_.back().selecting) return nullptr;
  return &loading_.back().entry;
}

}  // namespace snv
