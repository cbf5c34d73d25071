#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The intonation data set, the DATA of an "INTO" chunk: five tables one
// after the other, each an 8-bit record count and its records, little-endian
// and byte-packed. Every record starts with 5 key bytes and a 16-byte name
// (NUL-padded); it matches a mark value when any key equals it, and its own
// type value is its first key.
//
//   1 boundary tones  the name is a ToBI label                  21 bytes
//   2 accents         the name is a ToBI label                  21 bytes
//   3 AP types        default accent, n, n candidate accents (indexes into
//                     table 2), u32 fixed flag, boundary index (into table
//                     1), u16 parameters 1 and 2                32 + n bytes
//   4 IP types        8 x i16 parameters p0-p7, position rows, repeat start
//                     and end                                   54 bytes
//   5 sentence types  position rows, repeat start and end       38 bytes
//
// Position rows are five rows of 1, 2, 3, 4 and 5 bytes (indexes into the
// next table down; 255 as a row's first byte: the row is absent).

namespace snv {

inline constexpr size_t IntonationKeyCount = 5;
inline constexpr size_t IntonationNameSize = 16;
inline constexpr size_t IntonationRowCount = 5;
inline constexpr size_t IntonationRowBytes = 15;  // 1 + 2 + 3 + 4 + 5
inline constexpr uint8_t RowAbsent = 255;
inline constexpr size_t MaxIntonationRecords = 255;

struct IntonationRecord {
  std::array<uint8_t, IntonationKeyCount> keys{};
  std::array<char, IntonationNameSize> name{};

  bool Matches(uint8_t value) const;
  uint8_t TypeValue() const { return keys[0]; }
  // The name up to its first NUL (for tables 1 and 2: the ToBI label).
  std::string_view Label() const;
};

// The rows of positions of an IP type (AP types by position) or a sentence
// type (IP types by position), with the stretch that repeats.
struct PositionRows {
  std::array<uint8_t, IntonationRowBytes> bytes{};
  uint8_t repeatStart = 0;
  uint8_t repeatEnd = 0;

  // The highest row count (1-5) whose row is present; 0 when none is.
  uint8_t RowLevel() const;
  // Entry `position` of the row with `rows` entries (1-5). A position beyond
  // its row reads the row's last entry.
  uint8_t At(int rows, int position) const;
  static size_t RowStart(int rows) { return static_cast<size_t>(rows * (rows - 1) / 2); }
};

struct BoundaryToneRecord : IntonationRecord {};
struct AccentRecord : IntonationRecord {};

struct APTypeRecord : IntonationRecord {
  uint8_t defaultAccent = 0;
  std::vector<uint8_t> candidates;
  uint32_t fixed = 0;
  uint8_t boundaryIndex = 0;
  uint16_t parameter1 = 0;
  uint16_t parameter2 = 0;
};

struct IPTypeRecord : IntonationRecord {
  std::array<int16_t, 8> parameters{};  // p0-p7
  PositionRows rows;
  uint8_t rowLevel = 0;
};

struct SentenceTypeRecord : IntonationRecord {
  PositionRows rows;
  uint8_t rowLevel = 0;
};

struct IntonationTables {
  std::vector<BoundaryToneRecord> boundaryTones;
  std::vector<AccentRecord> accents;
  std::vector<APTypeRecord> apTypes;
  std::vector<IPTypeRecord> ipTypes;
  std::vector<SentenceTypeRecord> sentenceTypes;

  bool Empty() const;
  void Clear();
};

// The first record that matches the value, else the table's first record;
// nullptr for an empty table.
template <typename RecordType>
const RecordType* MatchingRecord(const std::vector<RecordType>& table, uint8_t value) {
  for (const RecordType& record : table)
    if (record.Matches(value)) return &record;
  return table.empty() ? nullptr : &table.front();
}

// The record at the index, else the table's first record; nullptr for an
// empty table.
template <typename RecordType>
const RecordType* RecordAt(const std::vector<RecordType>& table, size_t index) {
  if (index < table.size()) return &table[index];
  return table.empty() ? nullptr : &table.front();
}

// Decodes the five tables and the row levels. False, with `out` cleared,
// when the data end inside them; bytes after the fifth table are not read.
// Throws std::bad_alloc.
bool ReadIntonationTables(const uint8_t* data, size_t size, IntonationTables& out);

// The tables as DATA bytes (row levels are not stored); nothing when a
// table or a candidate list holds more than 255 entries.
std::optional<std::vector<uint8_t>> WriteIntonationTables(const IntonationTables& tables);

}  // namespace snv
