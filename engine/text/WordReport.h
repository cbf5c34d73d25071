#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/ProsodicHierarchy.h"

// What the parser makes of one word, for font authors checking a lexicon:
// the analyses of each "_" part (the last part's are the word's), the one
// chosen, the records and the phoneme items.

namespace snv {

struct AnalysisReport {
  uint32_t score = 0;
  uint32_t category = 0;
  std::vector<uint32_t> readings;
  std::vector<uint16_t> morphLengths;
};

struct PartReport {
  std::string text;
  std::vector<AnalysisReport> analyses;
};

struct WordReport {
  std::vector<PartReport> parts;
  bool analysed = false;
  size_t chosen = 0;
  WordRecords records;
  std::vector<uint16_t> items;
};

}  // namespace snv
