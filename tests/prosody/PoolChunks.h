#pragma once

// MSEG chunks written byte by byte for the tests, without the pool's own
// writer, so that a reader fault cannot hide behind the matching writer.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"

namespace snv::pooltest {

class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  Bytes& S16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
  Bytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
  Bytes& Fill(size_t n, uint8_t v) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& Text(const std::string& text, size_t width) {
    std::string padded = text;
    padded.resize(width, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
    return *this;
  }
  std::vector<uint8_t> b;
};

inline ChunkNode& Leaf(ChunkNode& parent, const char (&id)[5], const Bytes& bytes) {
  return FontWriter::AddBytes(parent, MakeChunkId(id), bytes.b);
}

// One index table given as (left phone, right phone, unit) triples: the
// right phones get columns and the left phones rows in the order they
// first appear.
struct PairTable {
  struct Pair {
    uint8_t left;
    uint8_t right;
    uint16_t unit;
  };
  std::vector<Pair> pairs;

  void Build(uint8_t rightMap[256], uint8_t leftMap[256], uint16_t& columns, uint16_t& rows,
             std::vector<uint16_t>& matrix) const {
    std::fill(rightMap, rightMap + 256, 255);
    std::fill(leftMap, leftMap + 256, 255);
    columns = rows = 0;
    for (const Pair& p : pairs) {
      if (rightMap[p.right] == 255) rightMap[p.right] = static_cast<uint8_t>(columns++);
      if (leftMap[p.left] == 255) leftMap[p.left] = static_cast<uint8_t>(rows++);
    }
    matrix.assign(size_t{columns} * rows, 0xFFFF);
    for (const Pair& p : pairs) matrix[size_t{leftMap[p.left]} * columns + rightMap[p.right]] = p.unit;
  }
};

struct BuiltTable {
  uint8_t rightMap[256];
  uint8_t leftMap[256];
  uint16_t columns = 0;
  uint16_t rows = 0;
  std::vector<uint16_t> matrix;
  explicit BuiltTable(const PairTable& table) { table.Build(rightMap, leftMap, columns, rows, matrix); }
};

inline Bytes Tab0(uint16_t unitCount, const PairTable& class0, const PairTable& class1) {
  BuiltTable t0(class0), t1(class1);
  Bytes bytes;
  bytes.U16(unitCount).U16(t0.columns).U16(t0.rows).U16(t1.columns).U16(t1.rows);
  for (const BuiltTable* t : {&t0, &t1}) {
    bytes.b.insert(bytes.b.end(), t->rightMap, t->rightMap + 256);
    bytes.b.insert(bytes.b.end(), t->leftMap, t->leftMap + 256);
  }
  for (const BuiltTable* t : {&t0, &t1})
    for (uint16_t cell : t->matrix) bytes.U16(cell);
  return bytes;
}

inline Bytes Rul0(const PairTable& rules) {
  BuiltTable t(rules);
  Bytes bytes;
  bytes.U16(t.columns).U16(t.rows);
  bytes.b.insert(bytes.b.end(), t.rightMap, t.rightMap + 256);
  bytes.b.insert(bytes.b.end(), t.leftMap, t.leftMap + 256);
  for (uint16_t cell : t.matrix) bytes.U16(cell);
  return bytes;
}

// The five children of the full header.
inline void AddFullHeader(ChunkNode& mseg, uint8_t firstUuidByte = 0xA5, const std::string& name = "Pool") {
  Leaf(mseg, "UUID", Bytes().U8(firstUuidByte).Fill(15, 0x11));
  Leaf(mseg, "VERS", Bytes().Text("0100", 4));
  Leaf(mseg, "NAME", Bytes().Text(name, name.size() + 1));
  Leaf(mseg, "PAR0", Bytes().U16(1).U16(2).U16(3).U32(4).U16(1900).S16(-30).U16(110).U16(90).U16(200));
  Leaf(mseg, "ADD0", Bytes().Fill(255, 0x5A));
}

// BASE of a rule unit.
inline Bytes RuleBase(std::initializer_list<uint32_t> words) {
  Bytes bytes;
  bytes.U16(3).U16(static_cast<uint16_t>(words.size()));
  for (uint32_t w : words) bytes.U32(w);
  return bytes;
}

// BASE of a unit with a waveform and no old mouth track.
inline Bytes WaveBase(uint16_t kind) { return Bytes().U16(kind).Fill(12, 0).U16(0); }

// A rule unit chunk under parent (an MSG0 or the RUL1).
inline ChunkNode& AddRuleUnit(ChunkNode& parent, const char (&id)[5], std::initializer_list<uint32_t> words) {
  ChunkNode& unit = FontWriter::AddContainer(parent, MakeChunkId(id));
  Leaf(unit, "BASE", RuleBase(words));
  return unit;
}

// A rule word that adds the unit of (class, right, left) to target
// position `target` with `weightSteps` x 5 percent.
constexpr uint32_t Word(int unitClass, uint8_t left, uint8_t right, int target, int weightSteps,
                        bool leftIsPosition = false, bool rightIsPosition = false) {
  return uint32_t{left} | uint32_t{right} << 8 | (leftIsPosition ? 1u << 16 : 0) | (rightIsPosition ? 1u << 17 : 0) |
         uint32_t(target) << 18 | uint32_t(weightSteps) << 20 | uint32_t(unitClass) << 25;
}
constexpr uint32_t WidenRight = 0x80000000u;
constexpr uint32_t WidenLeft = 0x80000001u;

}  // namespace snv::pooltest
