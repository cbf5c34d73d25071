#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/ContainerHeader.h"
#include "engine/framework/Uuid.h"

// Building speech fonts in code: a chunk tree with typed leaves, written as
// a container file with an explicit header (so that builds are repeatable).
// Tests make their fixtures with it; tools write with it.

namespace snv {

inline constexpr char SpeechFontType[] = "SNV4";

class FontWriter {
 public:
  // A font file header: type "SNV4", the version and the creation time.
  explicit FontWriter(const CreationTime& time, std::string version = "0100",
                      std::string type = SpeechFontType);

  ContainerHeader& Header() { return header_; }
  ChunkNode& Body() { return *body_; }

  // Leaves and containers under parent.
  static ChunkNode& AddLeaf(ChunkNode& parent, ChunkId id, const void* bytes, uint32_t n);
  static ChunkNode& AddBytes(ChunkNode& parent, ChunkId id, const std::vector<uint8_t>& bytes);
  // The text as it stands, without a NUL.
  static ChunkNode& AddRawText(ChunkNode& parent, ChunkId id, std::string_view text);
  // The text followed by a NUL.
  static ChunkNode& AddText(ChunkNode& parent, ChunkId id, std::string_view text);
  static ChunkNode& AddUuid(ChunkNode& parent, ChunkId id, const Uuid& uuid);
  static ChunkNode& AddU32(ChunkNode& parent, ChunkId id, uint32_t value);
  static ChunkNode& AddContainer(ChunkNode& parent, ChunkId id);

  // A component chunk of the shared convention. An empty iver leaves
  // "IVER" out.
  static ChunkNode& AddComponent(ChunkNode& parent, ChunkId id, const Uuid& uuid, std::string_view name,
                                 const std::vector<uint8_t>& data, std::string_view iver = "1000",
                                 std::string_view version = "0100");
  // A "FONT" chunk: identity, version, name, alias, flags and the "REQU"
  // list of (component id, UUID).
  struct Requirement {
    ChunkId componentId;
    Uuid uuid;
  };
  static ChunkNode& AddVoice(ChunkNode& parent, const Uuid& uuid, std::string_view name, std::string_view alias,
                             uint32_t flags, const std::vector<Requirement>& requires_);

  // The file's bytes; empty when the tree does not fit the format.
  std::vector<uint8_t> Bytes() const;
  // Writes the file; 0 when it cannot.
  int Write(const std::string& path) const;

 private:
  ContainerHeader header_;
  std::unique_ptr<ChunkNode> body_ = std::make_unique<ChunkNode>(BlankChunkId, true);
};

// A UUID whose 16 bytes are all `fill` except the first, which is `first`:
// distinct, readable identities for fixtures.
Uuid MakeTestUuid(uint8_t first, uint8_t fill = 0x11);

}  // namespace snv
