#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/ParserFormat.h"

// The lexicon of the parser data: the letter tree (TREE) with its letters
// (TOKE), the readings (DATA), their pronunciations (PHON), feature records
// (CELL) and feature descriptors (CFMT). The view reads it in place and
// checks every index against its table; the writer builds it from a list of
// morphs, and the morph reader turns it back into that list.

namespace snv {

struct ByteSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct LexiconNode {
  uint32_t letters = 0;  // offset in TOKE
  uint8_t letterCount = 0;
  uint32_t reading = 0;  // first reading in DATA
  uint8_t endings = 0;   // low four bits of the ending byte
  uint32_t child = 0;
  uint32_t sibling = 0;
};

struct LexiconReading {
  uint32_t flags = 0;  // the first word: CELL index and place flags
  uint32_t phonOffset = 0;
  uint8_t phonLength = 0;

  uint32_t Cell() const { return flags & pars::ReadingCellMask; }
  bool Allows(uint32_t place) const { return (flags & place) != 0; }
  bool HasMore() const { return (flags & pars::ReadingMore) != 0; }
};

class LexiconView {
 public:
  LexiconView() = default;
  LexiconView(ByteSpan tree, ByteSpan toke, ByteSpan data, ByteSpan phon, ByteSpan cell, ByteSpan cfmt,
              uint32_t cellSize)
      : tree_(tree), toke_(toke), data_(data), phon_(phon), cell_(cell), cfmt_(cfmt), cellSize_(cellSize) {}

  size_t NodeCount() const { return tree_.size / pars::NodeSize; }
  size_t ReadingCount() const { return data_.size / pars::ReadingSize; }
  size_t DescriptorCount() const { return cfmt_.size / pars::DescriptorSize; }

  // False when the index lies beyond the tree.
  bool Node(uint32_t index, LexiconNode& node) const;
  // The node's letters; nullptr when they lie beyond TOKE.
  const uint8_t* Letters(const LexiconNode& node) const;
  bool Reading(uint32_t index, LexiconReading& reading) const;
  // The reading's pronunciation; empty when it has none or it lies beyond PHON.
  ByteSpan Pronunciation(const LexiconReading& reading) const;
  // The feature record of a CELL index; empty when it lies beyond CELL.
  ByteSpan Record(uint32_t cell) const;
  // Feature d of a record: 0 for a descriptor beyond CFMT, a missing record
  // or a byte beyond the record.
  uint8_t Feature(ByteSpan record, uint32_t descriptor) const;
  uint16_t Descriptor(uint32_t descriptor) const;
  uint32_t CellSize() const { return cellSize_; }

 private:
  ByteSpan tree_, toke_, data_, phon_, cell_, cfmt_;
  uint32_t cellSize_ = 0;
};

// The value a descriptor selects from a record's bytes.
uint8_t DescriptorValue(uint16_t descriptor, const uint8_t* record, size_t recordSize);

// CFMT: descriptors of byte index (bits 0-7), right shift (8-11) and width
// (12-15), two bytes each.
inline uint16_t MakeDescriptor(uint8_t byteIndex, uint8_t shift, uint8_t width) {
  return static_cast<uint16_t>(byteIndex | (shift & 0x0F) << 8 | (width & 0x0F) << 12);
}
std::vector<uint16_t> ReadDescriptors(const uint8_t* bytes, size_t size);
std::vector<uint8_t> WriteDescriptors(const std::vector<uint16_t>& descriptors);

// A morph as the writer takes it and the morph reader gives it back.
struct MorphReading {
  uint8_t places = 0;  // bits 24-27 of the reading's first word, shifted down
  std::string record;  // cellSize bytes
  std::string pronunciation;
};

struct Morph {
  std::string letters;
  uint8_t endings = 0;
  std::vector<MorphReading> readings;
};

struct LexiconBytes {
  std::vector<uint8_t> tree, toke, data, phon, cell;
};

// Builds the five subchunks. The layout: the tree breadth first, siblings
// in byte order, each node holding the longest run of letters its morphs
// share; reading 0 empty (nodes without readings point at it); readings in
// node order; pronunciations and records stored once each, in the order of
// first use. A tree of fewer than three nodes and a CELL of fewer than two
// records are padded so that the lexicon is usable. On a fault returns
// false with `error` saying why and `faultyMorph` the index of the morph at
// fault (-1 when none is).
bool WriteLexicon(const std::vector<Morph>& morphs, uint32_t cellSize, LexiconBytes& out, std::string& error,
                  long& faultyMorph);

// The morphs of a lexicon in tree order; nothing when the tree is not one
// (a node reached twice, an index beyond its table, a record of another size).
std::optional<std::vector<Morph>> ReadLexiconMorphs(const LexiconView& view);

// The longest morph the writer takes, in bytes.
inline constexpr size_t MaxMorphLetters = 1000;

}  // namespace snv
