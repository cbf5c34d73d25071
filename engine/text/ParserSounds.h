#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/ParserFormat.h"

// ASSE of the parser data: the properties of every phoneme code, the
// junction table that sets the boundaries between morphs, the permitted
// syllable onsets and the post-lexical substitutions. Read and written
// here, side by side.
//
//   100, 1
//   u32 length, 512 bytes   a 16-bit property per code
//   u32 length, bytes       junction table
//   u32 length, bytes       onset list
//   u32 count, rules        substitutions: pattern, 0, replacement, 0

namespace snv {

struct JunctionPair {
  uint8_t right = 0;  // the current morph's feature value
  uint8_t type = 0;   // 1, 2 or 3
};

struct JunctionRow {
  uint8_t left = 0;  // the previous morph's feature value
  std::vector<JunctionPair> pairs;
};

struct JunctionGroup {
  uint8_t descriptor = 0;
  std::vector<JunctionRow> rows;
};

struct Substitution {
  std::vector<uint8_t> pattern;
  std::vector<uint8_t> replacement;
};

struct ParserSounds {
  std::array<uint16_t, 256> properties{};
  std::vector<JunctionGroup> junctions;
  // Each onset as stored: codes from the nucleus outward.
  std::vector<std::vector<uint8_t>> onsets;
  std::vector<Substitution> substitutions;

  uint8_t Sonority(uint8_t code) const { return properties[code] & pars::SonorityMask; }
  uint8_t StressMark(uint8_t code) const {
    return static_cast<uint8_t>((properties[code] & pars::StressMarkMask) >> pars::StressMarkShift);
  }
  uint8_t LengthMark(uint8_t code) const {
    return static_cast<uint8_t>((properties[code] & pars::LengthMarkMask) >> pars::LengthMarkShift);
  }
  bool SyllableMark(uint8_t code) const { return (properties[code] & pars::SyllableMark) != 0; }
};

// Reads the subchunk; false when it does not begin with 100, 1 or a part
// does not hold what its counts and lengths say. Properties beyond a short
// first part are 0; an onset list without its ending 0 ends with its part.
bool ReadParserSounds(const uint8_t* bytes, size_t size, ParserSounds& sounds);

std::vector<uint8_t> WriteParserSounds(const ParserSounds& sounds);

}  // namespace snv
