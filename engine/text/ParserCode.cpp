/*
 * Translates between the binary parser code and its structures. The code begins with two fixed
 * bytes and the version, followed by the reading program, the compound entries and the category
 * program, each as a count and a part with its own length, and then by the level blocks. The
 * readers take each part through a separate cursor, and the writers put out the same fields in the
 * same order. A change to the layout therefore has to be made on both sides.
 */
#include "engine/text/ParserCode.h"

#include "engine/framework/PackedNumber.h"
#include "engine/text/ByteCursor.h"

namespace snv {

namespace {

// Reads one step: the opcode, the operand and, for the table kinds, the dimensions and the table.
// The single reads are not checked; Ok() at the end covers them all.
bool ReadStep(ByteCursor& in, ProgramStep& step) {
  step.opcode = in.Byte();
  switch (step.Op()) {
    case pars::OpConstant:
    case pars::OpStep:
      step.operand = in.Byte();
      break;
    case pars::OpTable: {
      step.operand = in.Byte();
      const uint8_t count = in.Byte();
      step.table = in.Bytes(count);
      break;
    }
    case pars::OpTable2:
      step.operand = in.Byte();
      step.operand2 = in.Byte();
      step.rows = in.Byte();
      step.columns = in.Byte();
      // The size is not stored but follows from the dimensions: 3 rows of 4 columns take 12 bytes.
      step.table = in.Bytes(size_t{step.rows} * step.columns);
      break;
    default:
      // Feature opcodes carry just an operand. Any other opcode ends the reading, since the length
      // of its step is unknown and the next one could not be found.
      if (!step.IsFeature()) return false;
      step.operand = in.Byte();
      break;
  }
  return in.Ok();
}

// `count` steps, or (count < 0) steps until the part ends.
bool ReadProgram(ByteCursor in, int count, FeatureProgram& program) {
  // The cursor comes straight from PackedPart, so a part that could not be taken is caught here.
  if (!in.Ok()) return false;
  program.steps.clear();
  // With a count, bytes left in the part after the last step are ignored; without one, the part
  // has to end exactly after a step.
  while (count < 0 ? !in.AtEnd() : static_cast<int>(program.steps.size()) < count) {
    ProgramStep step;
    if (!ReadStep(in, step)) return false;
    program.steps.push_back(std::move(step));
  }
  return true;
}

bool ReadCompound(ByteCursor in, int count, std::vector<CompoundEntry>& entries) {
  if (!in.Ok()) return false;
  entries.clear();
  for (int i = 0; i < count; ++i) {
    CompoundEntry entry;
    entry.type = in.Byte();
    entry.weight = in.Byte();
    // `left` and `right` are step numbers of the reading program. LexiconLookup takes their values
    // as row and column of the table.
    entry.left = in.Byte();
    entry.right = in.Byte();
    entry.rows = in.Byte();
    entry.columns = in.Byte();
    entry.table = in.Bytes(size_t{entry.rows} * entry.columns);
    // Tested per entry, so an incomplete one is never added.
    if (!in.Ok()) return false;
    entries.push_back(std::move(entry));
  }
  return true;
}

// One length byte and then that many bytes; length 0 gives an empty pattern.
std::vector<uint8_t> ReadPattern(ByteCursor& in) {
  const uint8_t length = in.Byte();
  return in.Bytes(length);
}

bool ReadMarkerRules(ByteCursor in, std::vector<MarkerRule>& rules) {
  const uint8_t count = in.Byte();
  // Stops at the first failed read. The rule being read at that point is still added, so the list
  // is only valid when the result is true. The list is not cleared first; ReadParserCode passes a
  // new LevelBlock each time.
  for (int i = 0; i < count && in.Ok(); ++i) {
    MarkerRule rule;
    rule.feature = in.Byte();
    rule.pattern = ReadPattern(in);
    rule.continuation = in.Byte();
    rules.push_back(std::move(rule));
  }
  return in.Ok();
}

bool ReadFeatureRules(ByteCursor in, std::vector<FeatureRule>& rules) {
  const uint8_t count = in.Byte();
  for (int i = 0; i < count && in.Ok(); ++i) {
    FeatureRule rule;
    rule.feature = in.Byte();
    rule.pattern = ReadPattern(in);
    rule.position = in.Byte();
    rule.value = in.Byte();
    rule.continuation = in.Byte();
    rules.push_back(std::move(rule));
  }
  return in.Ok();
}

// A context rule has two halves, a condition and an action, each with its own level, feature and
// pattern, so the two patterns may differ in length.
bool ReadContextRules(ByteCursor in, std::vector<ContextRule>& rules) {
  const uint8_t count = in.Byte();
  for (int i = 0; i < count && in.Ok(); ++i) {
    ContextRule rule;
    rule.conditionLevel = in.Byte();
    rule.conditionFeature = in.Byte();
    rule.condition = ReadPattern(in);
    rule.actionLevel = in.Byte();
    rule.actionFeature = in.Byte();
    rule.action = ReadPattern(in);
    rule.value = in.Byte();
    rule.continuation = in.Byte();
    rules.push_back(std::move(rule));
  }
  return in.Ok();
}

// Takes the cursor by reference, because the next level begins where this one ends. All four parts
// are cut out before any of them is read.
bool ReadLevel(ByteCursor& in, LevelBlock& level) {
  level.featureCount = in.Byte();
  ByteCursor group = in.PackedPart();
  ByteCursor markers = in.PackedPart();
  ByteCursor features = in.PackedPart();
  ByteCursor contexts = in.PackedPart();
  // The group program has no count in the code, hence -1: it runs to the end of its part.
  return in.Ok() && ReadProgram(group, -1, level.group) && ReadMarkerRules(markers, level.markers) &&
         ReadFeatureRules(features, level.featureRules) && ReadContextRules(contexts, level.contexts);
}

// ---- Writing ----

void Put(std::vector<uint8_t>& out, uint8_t byte) { out.push_back(byte); }

void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Writes the length as a packed number before the contents, the form that PackedPart reads.
void PutPart(std::vector<uint8_t>& out, const std::vector<uint8_t>& part) {
  uint8_t length[PackedNumber::MaxSize];
  const uint32_t n = PackedNumber::Encode(static_cast<uint32_t>(part.size()), length);
  out.insert(out.end(), length, length + n);
  PutBytes(out, part);
}

void PutPattern(std::vector<uint8_t>& out, const std::vector<uint8_t>& pattern) {
  // The length has a single byte, so a pattern may have at most 255 bytes.
  Put(out, static_cast<uint8_t>(pattern.size()));
  PutBytes(out, pattern);
}

// Must write what ReadStep expects. A one-dimensional table step with three values takes six
// bytes: opcode, operand, count and the values.
std::vector<uint8_t> ProgramBytes(const FeatureProgram& program) {
  std::vector<uint8_t> out;
  for (const ProgramStep& step : program.steps) {
    Put(out, step.opcode);
    Put(out, step.operand);
    if (step.Op() == pars::OpTable) {
      Put(out, static_cast<uint8_t>(step.table.size()));
    } else if (step.Op() == pars::OpTable2) {
      Put(out, step.operand2);
      Put(out, step.rows);
      Put(out, step.columns);
    }
    if (step.Op() == pars::OpTable || step.Op() == pars::OpTable2) PutBytes(out, step.table);
  }
  return out;
}

// The table size is not written, so the table must hold exactly rows * columns bytes; an entry of
// 2 by 3 takes 6 + 6 = 12 bytes.
std::vector<uint8_t> CompoundBytes(const std::vector<CompoundEntry>& entries) {
  std::vector<uint8_t> out;
  for (const CompoundEntry& entry : entries) {
    for (uint8_t byte : {entry.type, entry.weight, entry.left, entry.right, entry.rows, entry.columns})
      Put(out, byte);
    PutBytes(out, entry.table);
  }
  return out;
}

// The three rule lists carry their count as the first byte inside the part, while the group
// program goes without one.
std::vector<uint8_t> LevelBytes(const LevelBlock& level) {
  std::vector<uint8_t> out{level.featureCount};
  PutPart(out, ProgramBytes(level.group));
  std::vector<uint8_t> markers{static_cast<uint8_t>(level.markers.size())};
  for (const MarkerRule& rule : level.markers) {
    Put(markers, rule.feature);
    PutPattern(markers, rule.pattern);
    Put(markers, rule.continuation);
  }
  PutPart(out, markers);
  std::vector<uint8_t> features{static_cast<uint8_t>(level.featureRules.size())};
  for (const FeatureRule& rule : level.featureRules) {
    Put(features, rule.feature);
    PutPattern(features, rule.pattern);
    for (uint8_t byte : {rule.position, rule.value, rule.continuation}) Put(features, byte);
  }
  PutPart(out, features);
  std::vector<uint8_t> contexts{static_cast<uint8_t>(level.contexts.size())};
  for (const ContextRule& rule : level.contexts) {
    Put(contexts, rule.conditionLevel);
    Put(contexts, rule.conditionFeature);
    PutPattern(contexts, rule.condition);
    Put(contexts, rule.actionLevel);
    Put(contexts, rule.actionFeature);
    PutPattern(contexts, rule.action);
    Put(contexts, rule.value);
    Put(contexts, rule.continuation);
  }
  PutPart(out, contexts);
  return out;
}

}  // namespace

bool ReadParserCode(const uint8_t* bytes, size_t size, ParserCode& code) {
  // Cleared first, so nothing of an earlier code remains. After a failure it may be partly filled
  // and must not be used.
  code = ParserCode();
  ByteCursor in(bytes, size);
  if (in.Byte() != pars::CodeMagic0 || in.Byte() != pars::CodeMagic1) return false;
  code.version = in.Byte();
  // The count stands in front of the part, so it has to be read before PackedPart moves the cursor
  // on.
  const uint8_t readingSteps = in.Byte();
  if (!ReadProgram(in.PackedPart(), readingSteps, code.reading)) return false;
  const uint8_t entries = in.Byte();
  if (!ReadCompound(in.PackedPart(), entries, code.compound)) return false;
  const uint8_t categorySteps = in.Byte();
  if (!ReadProgram(in.PackedPart(), categorySteps, code.category)) return false;
  // The number of levels is stored only through the version: version 2 or less has none, version 5
  // has three.
  const int levels = code.version > 2 ? code.version - 2 : 0;
  for (int i = 0; i < levels; ++i) {
    LevelBlock level;
    if (!ReadLevel(in, level)) return false;
    code.levels.push_back(std::move(level));
  }
  // Bytes after the last level are not looked at.
  return in.Ok();
}

std::vector<uint8_t> WriteParserCode(const ParserCode& code) {
  std::vector<uint8_t> out{pars::CodeMagic0, pars::CodeMagic1, code.version};
  Put(out, static_cast<uint8_t>(code.reading.steps.size()));
  PutPart(out, ProgramBytes(code.reading));
  Put(out, static_cast<uint8_t>(code.compound.size()));
  PutPart(out, CompoundBytes(code.compound));
  Put(out, static_cast<uint8_t>(code.category.steps.size()));
  PutPart(out, ProgramBytes(code.category));
  // No level count is written, so with levels present `version` must be their number plus 2 for
  // ReadParserCode to find them all.
  for (const LevelBlock& level : code.levels) PutBytes(out, LevelBytes(level));
  return out;
}

}  // namespace snv
