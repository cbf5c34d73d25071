#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/Uuid.h"

// One component found in a speech font: the id of the container chunk that
// holds its "UUID", the UUID, the name and alias of a voice, and the flags
// ("FLAG" with bit 0 set; bits 0-1 then hold the entry's state).

namespace snv {

// Four-character chunk ids in file order, as one number (first character in
// the low byte).
using ChunkId = uint32_t;

constexpr ChunkId MakeChunkId(const char (&text)[5]) {
  return static_cast<ChunkId>(static_cast<uint8_t>(text[0])) |
         static_cast<ChunkId>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<ChunkId>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<ChunkId>(static_cast<uint8_t>(text[3])) << 24;
}

std::string ChunkIdText(ChunkId id);

enum EntryState : uint32_t {
  EntryInFileOnly = 1,
  EntryLoaded = 2,
  EntryLoadedCurrent = 3,
};
inline constexpr uint32_t EntryStateMask = 0x3;

// "FLAG" bits of a voice.
inline constexpr uint32_t FlagMale = 0x00010000;
inline constexpr uint32_t FlagFemale = 0x00020000;
inline constexpr uint32_t FlagChild = 0x00040000;
inline constexpr uint32_t FlagTeen = 0x00080000;
inline constexpr uint32_t FlagAdult = 0x00100000;
inline constexpr uint32_t FlagSenior = 0x00200000;

struct CatalogueEntry {
  ChunkId componentId = 0;  // 0 for a "UUID" directly in the body
  Uuid uuid;
  std::string name;
  std::string alias;
  uint32_t flags = 0;

  uint32_t State() const { return flags & EntryStateMask; }
};

}  // namespace snv
