#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/fonts/ContainerSource.h"

// The sequential scan of a font file for its components: reads each level
// of chunks in file order, takes "UUID", "NAME", "ALIA" and "FLAG" and seeks
// over everything else, without building the chunk tree. Every level that
// holds a (non-null) "UUID" gives one catalogue entry.

namespace snv {

// One font file and the components found in it (no two with the same UUID).
struct FontFileRecord {
  std::string path;
  std::vector<CatalogueEntry> entries;
};

// Texts of "NAME" and "ALIA" are read up to this many bytes.
inline constexpr size_t MaxCatalogueText = 255;

// Scans the body after the header (the source is positioned at its start);
// appends the entries found. 0 when the top level is damaged or no
// component is found.
int ScanFontBody(ContainerSource& source, uint64_t bodyLength, std::vector<CatalogueEntry>& entries);
// Reads the header (normal or reversed magic) and scans the body.
int ScanFontSource(ContainerSource& source, std::vector<CatalogueEntry>& entries);
int ScanFontPath(const std::string& path, FontFileRecord& record);

}  // namespace snv
