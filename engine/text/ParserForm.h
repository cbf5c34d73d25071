#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/ParserFormat.h"

// FORM of the parser data: the character tables and the limits of the
// analysis. Read and written here, side by side.

namespace snv {

struct ParserForm {
  uint8_t format = pars::FormFormat;
  std::array<uint8_t, 256> charMap{};
  std::array<uint8_t, 256> charClass{};
  uint32_t cellSize = 0;
  uint32_t extraParts = pars::DefaultExtraParts;
  uint32_t maxAnalyses = pars::DefaultMaxAnalyses;
  uint32_t maxCombinations = pars::DefaultMaxCombinations;
  uint32_t reserved = 0;

  // The state before any FORM is read: identity map, every class 0, the
  // default limits.
  ParserForm();
};

// Reads the subchunk: the format byte, the two tables and the five numbers;
// a number the bytes do not hold is 0, a table they do not hold keeps its
// reset state. False when the format is not 2 (the form is then as reset).
bool ReadParserForm(const uint8_t* bytes, size_t size, ParserForm& form);

// The 533 bytes of the subchunk.
std::vector<uint8_t> WriteParserForm(const ParserForm& form);

}  // namespace snv
