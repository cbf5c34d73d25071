#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/ParserFormat.h"

// CODE of the parser data: the three feature programs and the phrasing
// levels. Read and written here, side by side; FeaturePrograms.h runs them.
//
//   100, 2, version
//   steps of program 1, packed length, program 1     (the reading's features)
//   entries of program 2, packed length, program 2   (compound weighting)
//   steps of program 3, packed length, program 3     (category, word features)
//   version - 2 level blocks: feature count of the next level, then four
//   parts each with a packed length: group program, marker rules, feature
//   rules, context rules

namespace snv {

struct ProgramStep {
  uint8_t opcode = 0;
  uint8_t operand = 0;   // descriptor or feature index, constant, step k
  uint8_t operand2 = 0;  // step j of a two-dimensional table
  uint8_t rows = 0;      // of a two-dimensional table
  uint8_t columns = 0;
  std::vector<uint8_t> table;

  uint8_t Op() const { return opcode & pars::OpcodeMask; }
  bool IsFeature() const { return Op() <= pars::LastFeatureOp; }
  bool ForCategory() const { return (opcode & pars::OpcodeCategory) != 0; }
  bool IsOutput() const { return (opcode & pars::OpcodeOutput) != 0; }
};

struct FeatureProgram {
  std::vector<ProgramStep> steps;
};

struct CompoundEntry {
  uint8_t type = 0;
  uint8_t weight = 0;
  uint8_t left = 0;   // feature index in the vector of the earlier morph
  uint8_t right = 0;  // and of the later one
  uint8_t rows = 0;
  uint8_t columns = 0;
  std::vector<uint8_t> table;
};

struct MarkerRule {
  uint8_t feature = 0;
  std::vector<uint8_t> pattern;
  uint8_t continuation = 0;
};

struct FeatureRule {
  uint8_t feature = 0;
  std::vector<uint8_t> pattern;
  uint8_t position = 0;
  uint8_t value = 0;
  uint8_t continuation = 0;
};

struct ContextRule {
  uint8_t conditionLevel = 0;  // 1 is level 0, the words
  uint8_t conditionFeature = 0;
  std::vector<uint8_t> condition;
  uint8_t actionLevel = 0;
  uint8_t actionFeature = 0;
  std::vector<uint8_t> action;
  uint8_t value = 0;
  uint8_t continuation = 0;
};

// Turns level k of the hierarchy into level k + 1.
struct LevelBlock {
  uint8_t featureCount = 0;  // features of a level-(k + 1) unit
  FeatureProgram group;
  std::vector<MarkerRule> markers;
  std::vector<FeatureRule> featureRules;
  std::vector<ContextRule> contexts;
};

struct ParserCode {
  uint8_t version = pars::MinCodeVersion;
  FeatureProgram reading;
  std::vector<CompoundEntry> compound;
  FeatureProgram category;
  std::vector<LevelBlock> levels;
};

// Reads the subchunk; false when it does not begin with 100, 2 or a part
// does not hold what its counts and lengths say (the data is then unusable).
// Bytes after the parts and after the counted steps, entries or rules of a
// part are not read.
bool ReadParserCode(const uint8_t* bytes, size_t size, ParserCode& code);

// The subchunk's bytes; the version is written as it stands.
std::vector<uint8_t> WriteParserCode(const ParserCode& code);

}  // namespace snv
