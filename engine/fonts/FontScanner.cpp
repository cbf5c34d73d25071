/*
 * Scans a font as a stream, one call of ScanLevel for each level of chunks. A level's leaves fill
 * a Level, its containers recurse through ScanNested, and its own entry is added when the level
 * ends, so components nested in it come first in the list. A damaged nested level is rolled back
 * and passed over, while damage at the top level fails the scan. ScanFontBody gathers into a list
 * of its own and merges only after success.
 */
#include "engine/fonts/FontScanner.h"

#include <algorithm>
#include <cstring>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/Container.h"
#include "engine/fonts/ContainerHeader.h"

namespace snv {

namespace {

constexpr ChunkId ChunkIdALIA = MakeChunkId("ALIA");
constexpr ChunkId ChunkIdFLAG = MakeChunkId("FLAG");

// What the leaves of one level have given so far; a later leaf replaces an earlier one. Once found
// is set it stays set for the rest of the level.
struct Level {
  bool found = false;
  Uuid uuid;
  std::string name;
  std::string alias;
  uint32_t flag = 0;
};

bool Known(const std::vector<CatalogueEntry>& entries, const Uuid& uuid) {
  return std::any_of(entries.begin(), entries.end(), [&](const CatalogueEntry& e) { return e.uuid == uuid; });
}

// Reads up to `want` bytes of a leaf of `length` and seeks over the rest.
bool ReadLeafStart(ContainerSource& source, uint32_t length, void* out, size_t want) {
  // A 300-byte leaf with want 255 is read for 255 bytes and skipped for 45; a 10-byte leaf is read
  // whole and skips 0.
  size_t n = std::min<size_t>(want, length);
  return source.Read(out, n) && source.Skip(length - n);
}

bool ReadText(ContainerSource& source, uint32_t length, std::string& text) {
  char bytes[MaxCatalogueText];
  size_t n = std::min<size_t>(sizeof bytes, length);
  if (!ReadLeafStart(source, length, bytes, n)) return false;
  // The buffer has no terminator of its own, so the search is bounded by n. Without a NUL all n
  // bytes become the text.
  const void* nul = std::memchr(bytes, 0, n);
  text.assign(bytes, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : n);
  return true;
}

bool ScanLeaf(ContainerSource& source, ChunkId id, uint32_t length, Level& level) {
  // A "UUID" leaf under 16 bytes is skipped like an unknown one, and a null UUID leaves the level
  // without a component.
  if (id == ChunkIdUUID && length >= 16) {
    Uuid uuid;
    if (!ReadLeafStart(source, length, uuid.bytes, 16)) return false;
    if (!uuid.IsNull()) {
      level.uuid = uuid;
      level.found = true;
    }
    return true;
  }
  if (id == ChunkIdNAME) return ReadText(source, length, level.name);
  if (id == ChunkIdALIA) return ReadText(source, length, level.alias);
  if (id == ChunkIdFLAG && length >= 4) {
    uint8_t bytes[4];
    if (!ReadLeafStart(source, length, bytes, 4)) return false;
    level.flag = LoadU32(bytes);
    return true;
  }
  return source.Skip(length);
}

bool ScanLevel(ContainerSource& source, uint64_t length, ChunkId levelId, int depth,
               std::vector<CatalogueEntry>& entries);

// A nested level that fails contributes nothing; the scan goes on after it.
bool ScanNested(ContainerSource& source, ChunkId id, uint32_t length, int depth, std::vector<CatalogueEntry>& entries,
                bool& succeeded) {
  // A failed level can leave the source anywhere inside the chunk. The start offset tells how much
  // to skip so that the parent resumes at its next chunk.
  uint64_t start = source.Offset();
  // Marks where the nested entries begin: with 3 entries before and 2 added by a level that then
  // fails, the list goes back to 3.
  size_t before = entries.size();
  bool ok = depth < MaxChunkDepth && ScanLevel(source, length, id, depth + 1, entries);
  if (ok)
    succeeded = true;
  else
    entries.resize(before);
  uint64_t consumed = source.Offset() - start;
  return consumed <= length && source.Skip(length - consumed);
}

bool ScanLevel(ContainerSource& source, uint64_t length, ChunkId levelId, int depth,
               std::vector<CatalogueEntry>& entries) {
  Level level;
  bool below = false;
  uint64_t remaining = length;
  // A header takes 8 bytes, so up to 7 trailing bytes are ignored. The condition also keeps the
  // subtraction in the length check from wrapping.
  while (remaining > 7) {
    uint8_t head[ChunkHeaderSize];
    if (!source.Read(head, sizeof head)) return false;
    ChunkId id = LoadU32(head);
    uint32_t size = LoadU32(head + 4);
    uint32_t chunkLength = size & ChunkLengthMask;
    if (ChunkIdHasZeroByte(id) || chunkLength > remaining - ChunkHeaderSize) return false;
    // After the level's UUID is known, further containers are skipped unread. Nested components
    // are therefore catalogued only when they stand before it.
    bool read = (size & ContainerSizeBit) == 0 ? ScanLeaf(source, id, chunkLength, level)
                : level.found                  ? source.Skip(chunkLength)
                                               : ScanNested(source, id, chunkLength, depth, entries, below);
    if (!read) return false;
    remaining -= uint64_t{chunkLength} + ChunkHeaderSize;
  }
  // A UUID already in the list adds nothing, yet the level still counts as successful. Bit 0 of
  // the flag is set in each entry, so 0x100 is stored as 0x101.
  if (level.found && !Known(entries, level.uuid))
    entries.push_back(CatalogueEntry{levelId, level.uuid, level.name, level.alias, level.flag | 1});
  return level.found || below;
}

}  // namespace

int ScanFontBody(ContainerSource& source, uint64_t bodyLength, std::vector<CatalogueEntry>& entries) {
  std::vector<CatalogueEntry> found;
  // The top level has no chunk around it and passes 0 as its id, which becomes the component id if
  // a "UUID" lies directly in the body.
  if (!ScanLevel(source, bodyLength, 0, 0, found) || found.empty()) return 0;
  for (CatalogueEntry& entry : found)
    if (!Known(entries, entry.uuid)) entries.push_back(std::move(entry));
  return 1;
}

int ScanFontSource(ContainerSource& source, std::vector<CatalogueEntry>& entries) {
  uint8_t head[ContainerHeaderSize];
  ContainerHeader header;
  if (!source.Read(head, sizeof head) || !DecodeContainerHeader(head, header)) return 0;
  return ScanFontBody(source, source.Size() - ContainerHeaderSize, entries);
}

int ScanFontPath(const std::string& path, FontFileRecord& record) {
  FileSource source;
  if (!source.Open(path)) return 0;
  // Path and entries are replaced once the file opens, even if the scan then fails; a failed open
  // leaves the record untouched.
  record.path = path;
  record.entries.clear();
  return ScanFontSource(source, record.entries);
}

}  // namespace snv
