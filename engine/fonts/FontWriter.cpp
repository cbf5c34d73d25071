/*
 * Builds a chunk tree from the top down and turns it into file bytes. The Add functions each put a
 * node under the given parent and return it, so a returned container serves as the parent of the
 * next calls. The typed leaves all end in AddLeaf, and AddComponent and AddVoice combine them into
 * whole chunks. Bytes serializes header and tree, and Write stores that result.
 */
#include "engine/fonts/FontWriter.h"

#include <cstring>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/ContainerWriter.h"

namespace snv {

FontWriter::FontWriter(const CreationTime& time, std::string version, std::string type) {
  header_.type = std::move(type);
  header_.version = std::move(version);
  header_.SetTime(time);
}

ChunkNode& FontWriter::AddLeaf(ChunkNode& parent, ChunkId id, const void* bytes, uint32_t n) {
  ChunkNode* leaf = parent.AddChild(id);
  leaf->SetData(bytes, n);
  leaf->SetLoaded(true);
  return *leaf;
}

// The length is handed on as 32 bits, so the vector must hold fewer than 2^32 bytes.
ChunkNode& FontWriter::AddBytes(ChunkNode& parent, ChunkId id, const std::vector<uint8_t>& bytes) {
  return AddLeaf(parent, id, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

ChunkNode& FontWriter::AddRawText(ChunkNode& parent, ChunkId id, std::string_view text) {
  return AddLeaf(parent, id, text.data(), static_cast<uint32_t>(text.size()));
}

ChunkNode& FontWriter::AddText(ChunkNode& parent, ChunkId id, std::string_view text) {
  // A view need not end in a NUL, so a copy is made to append one: "Anna" becomes a 5-byte leaf.
  std::string withNul(text);
  withNul.push_back('\0');
  return AddRawText(parent, id, withNul);
}

ChunkNode& FontWriter::AddUuid(ChunkNode& parent, ChunkId id, const Uuid& uuid) {
  return AddLeaf(parent, id, uuid.bytes, 16);
}

ChunkNode& FontWriter::AddU32(ChunkNode& parent, ChunkId id, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  return AddLeaf(parent, id, bytes, 4);
}

ChunkNode& FontWriter::AddContainer(ChunkNode& parent, ChunkId id) {
  ChunkNode* node = parent.AddChild(id, true);
  node->SetLoaded(true);
  return *node;
}

ChunkNode& FontWriter::AddComponent(ChunkNode& parent, ChunkId id, const Uuid& uuid, std::string_view name,
                                    const std::vector<uint8_t>& data, std::string_view iver,
                                    std::string_view version) {
  ChunkNode& chunk = AddContainer(parent, id);
  // The identity goes first, which lets a sequential reader find it before the larger data. The
  // version is stored without a NUL, the name with one.
  AddUuid(chunk, ChunkIdUUID, uuid);
  AddRawText(chunk, ChunkIdVERS, version);
  AddText(chunk, ChunkIdNAME, name);
  if (!iver.empty()) AddRawText(chunk, ChunkIdIVER, iver);
  AddBytes(chunk, ChunkIdDATA, data);
  return chunk;
}

ChunkNode& FontWriter::AddVoice(ChunkNode& parent, const Uuid& uuid, std::string_view name, std::string_view alias,
                                uint32_t flags, const std::vector<Requirement>& requires_) {
  ChunkNode& font = AddContainer(parent, MakeChunkId("FONT"));
  // As the first leaf of the chunk, this is the identity that a depth-first search meets on
  // entering the voice.
  AddUuid(font, ChunkIdUUID, uuid);
  AddRawText(font, ChunkIdVERS, "0100");
  AddText(font, ChunkIdNAME, name);
  AddText(font, MakeChunkId("ALIA"), alias);
  // Stored in exactly 4 bytes, the only "FLAG" length the font manager's reading accepts.
  AddU32(font, MakeChunkId("FLAG"), flags);
  // Each requirement becomes a "REQU" leaf of its own with 20 bytes, the component id in 0 to 3
  // and the UUID in 4 to 19. An empty list writes none.
  for (const Requirement& requirement : requires_) {
    uint8_t entry[20];
    StoreU32(entry, requirement.componentId);
    std::memcpy(entry + 4, requirement.uuid.bytes, 16);
    AddLeaf(font, MakeChunkId("REQU"), entry, sizeof entry);
  }
  return font;
}

std::vector<uint8_t> FontWriter::Bytes() const {
  std::vector<uint8_t> bytes;
  // Whatever was appended before a failure is dropped, so an empty result can stand for failure.
  if (!SerializeContainer(header_, *body_, true, bytes)) bytes.clear();
  return bytes;
}

int FontWriter::Write(const std::string& path) const {
  std::vector<uint8_t> bytes = Bytes();
  // Returning here leaves a file already at the path as it was.
  if (bytes.empty()) return 0;
  return WriteBytesToFile(path, bytes);
}

Uuid MakeTestUuid(uint8_t first, uint8_t fill) {
  Uuid uuid;
  // The fill covers all 16 bytes, so the first must be set afterwards: first 2 and fill 0x11 give
  // 02 11 11 and so on.
  std::memset(uuid.bytes, fill, 16);
  uuid.bytes[0] = first;
  return uuid;
}

}  // namespace snv
