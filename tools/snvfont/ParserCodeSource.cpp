// CODE as text: the three programs and the phrasing levels.
//   version 6                    optional: 2 + the number of levels
//   [reading]                    program 1, one step per line
//   feature 0                    descriptor 0 of the reading's record
//   [compound]                   program 2, one weighting entry per line
//   adjacent weight 2 features 0 1 table 3 3 : 0 50 100 50 100 100 100 100 100
//   [category]                   program 3
//   last 0 category output
//   [level]                      one block per level above the words
//   features 3
//   first 0 output               the group program
//   marker-rule 0 * begin 5 skip 1
//   feature-rule 0 * 5 * gives 1 3
//   context-rule 0 0 * 5 * then 1 0 set any value 7
#include <string>

#include "engine/text/ParserCode.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

using snv::CompoundEntry;
using snv::FeatureProgram;
using snv::LevelBlock;
using snv::ParserCode;
using snv::ProgramStep;
namespace pars = snv::pars;

// The position of a name is the opcode number of its mode: ModeOf returns it and StepText indexes
// with it. Reordering the names would change the bytes that existing sources compile to.
constexpr const char* ModeNames[] = {"last", "first", "and", "or", "last-nonzero", "first-nonzero", "and-nonzero", "or-all"};
// The position is the entry's type byte, 0 to 3; other types have no name and are written as "type
// N".
constexpr const char* PairNames[] = {"adjacent", "first-later", "earlier-last", "first-last"};

struct PatternName {
  const char* name;
  uint8_t byte;
};
// Used in both directions: ReadPattern turns a name into its byte and PatternText turns the byte
// back into the name. Bytes not listed here are written as plain numbers.
constexpr PatternName PatternNames[] = {{"any", pars::PatternAny},     {"*", pars::PatternSkip},
                                        {"begin", pars::PatternBegin}, {"join", pars::PatternJoin},
                                        {"set", pars::PatternSet}};

// The limit of 255 handed to ParseNumber is what lets the cast keep the value whole.
uint8_t Byte(std::string_view token, int line, const std::string& what) {
  return static_cast<uint8_t>(ParseNumber(token, 255, line, what));
}

// Reads the tokens of a line one after another.
class Tokens {
 public:
  explicit Tokens(const SourceLine& line) : line_(line) {}

  bool More() const { return at_ < line_.tokens.size(); }
  // Gives an empty view at the end of the line, so callers can compare with a keyword without
  // asking More first.
  std::string_view Peek() const { return More() ? line_.tokens[at_] : std::string_view(); }
  std::string_view Next(const std::string& what) { return TokenAt(line_, at_++, what); }
  uint8_t NextByte(const std::string& what) { return Byte(Next(what), line_.number, what); }
  void Expect(std::string_view word) {
    // Next has already moved on, so the offending token is the one at at_ - 1.
    if (Next("'" + std::string(word) + "'") != word)
      throw CompileError(line_.number, "expected '" + std::string(word) + "' at '" + std::string(line_.tokens[at_ - 1]) + "'");
  }
  void End() {
    if (More()) throw CompileError(line_.number, "unexpected '" + std::string(Peek()) + "'");
  }
  int Line() const { return line_.number; }

  // Table bytes after ":" to the end of the line.
  std::vector<uint8_t> TableBytes() {
    // The list may be empty; whether its length fits is checked by the callers, which know the
    // rows and columns.
    Expect(":");
    std::vector<uint8_t> bytes;
    while (More()) bytes.push_back(NextByte("a table byte"));
    return bytes;
  }

 private:
  // A reference, not a copy: the line must outlive the reader, and tokens returned as views must
  // not be used beyond it.
  const SourceLine& line_;
  size_t at_ = 0;
};

// "feature" is a second spelling of the plain combining mode that programs without anything to
// combine can use; StepText writes it back only for the reading program. Returns -1 for a word
// that is no mode, which sends ReadStep on to the other step kinds.
int ModeOf(std::string_view name) {
  if (name == "feature") return pars::CombineLast;
  for (int i = 0; i < 8; ++i)
    if (name == ModeNames[i]) return i;
  return -1;
}

// Takes the two flag words in either order and stops at the first other token or at the end of the
// line. Repeating a word changes nothing, because the bits are merged with OR.
uint8_t StepFlags(Tokens& in) {
  uint8_t flags = 0;
  while (in.Peek() == "category" || in.Peek() == "output") {
    flags |= in.Next("") == "category" ? pars::OpcodeCategory : pars::OpcodeOutput;
  }
  return flags;
}

// A line is read strictly from left to right: step word, operands, flags, then the table for the
// two table steps. "last 0 category output" thus becomes mode last with operand 0 and both flag
// bits set.
ProgramStep ReadStep(const SourceLine& line) {
  Tokens in(line);
  ProgramStep step;
  const std::string_view op = in.Next("a step");
  if (const int mode = ModeOf(op); mode >= 0) {
    step.opcode = static_cast<uint8_t>(mode);
    step.operand = in.NextByte("the feature");
  } else if (op == "const") {
    step.opcode = pars::OpConstant;
    step.operand = in.NextByte("the constant");
  } else if (op == "step") {
    step.opcode = pars::OpStep;
    step.operand = in.NextByte("the step");
  } else if (op == "table") {
    step.opcode = pars::OpTable;
    step.operand = in.NextByte("the step");
  } else if (op == "table2") {
    step.opcode = pars::OpTable2;
    step.operand = in.NextByte("the row step");
    step.operand2 = in.NextByte("the column step");
    in.Expect("rows");
    step.rows = in.NextByte("the rows");
    in.Expect("columns");
    step.columns = in.NextByte("the columns");
  } else {
    throw CompileError(line.number, "unknown step '" + std::string(op) + "'");
  }
  step.opcode |= StepFlags(in);
  // The flags are already part of the opcode here, so the kind is asked through Op() and not by
  // comparing the opcode itself.
  if (step.Op() == pars::OpTable || step.Op() == pars::OpTable2) {
    step.table = in.TableBytes();
    if (step.Op() == pars::OpTable && step.table.size() > 255)
      throw CompileError(line.number, "a table has at most 255 bytes");
    // The product is computed as size_t; rows 3 and columns 4 need exactly 12 bytes, and the
    // largest table has 255 x 255.
    if (step.Op() == pars::OpTable2 && step.table.size() != size_t{step.rows} * step.columns)
      throw CompileError(line.number, "the table has " + std::to_string(step.table.size()) + " bytes, not rows x columns");
  }
  in.End();
  return step;
}

// For "adjacent weight 2 features 0 1 table 3 3 :" the type is 0, the weight 2, left 0 and right
// 1, and nine table bytes must follow. No End call is needed, since TableBytes reads up to the end
// of the line.
CompoundEntry ReadCompoundEntry(const SourceLine& line) {
  Tokens in(line);
  CompoundEntry entry;
  const std::string_view type = in.Next("the pairs");
  bool named = false;
  for (uint8_t i = 0; i < 4; ++i)
    if (type == PairNames[i]) {
      entry.type = i;
      named = true;
    }
  // The numeric form takes any byte, so "type 2" compiles to the same entry as "earlier-last".
  if (!named && type == "type") entry.type = in.NextByte("the type");
  else if (!named) throw CompileError(line.number, "expected adjacent, first-later, earlier-last, first-last or 'type N'");
  in.Expect("weight");
  entry.weight = in.NextByte("the weight");
  in.Expect("features");
  entry.left = in.NextByte("the earlier morph's feature");
  entry.right = in.NextByte("the later morph's feature");
  in.Expect("table");
  entry.rows = in.NextByte("the rows");
  entry.columns = in.NextByte("the columns");
  entry.table = in.TableBytes();
  if (entry.table.size() != size_t{entry.rows} * entry.columns)
    throw CompileError(line.number, "the table has " + std::to_string(entry.table.size()) + " bytes, not rows x columns");
  return entry;
}

// These words end a pattern. Any new word that can follow a pattern must be added here, or
// ReadPattern would try to read it as a number.
bool IsKeyword(std::string_view token) {
  return token == "skip" || token == "gives" || token == "then" || token == "value";
}

// Collects bytes up to a keyword or the end of the line, which stays unread for the caller. "*
// begin 5 skip 1" gives three bytes, those of * and begin and then 5; an empty pattern is
// accepted.
std::vector<uint8_t> ReadPattern(Tokens& in) {
  std::vector<uint8_t> pattern;
  while (in.More() && !IsKeyword(in.Peek())) {
    const std::string_view token = in.Next("");
    bool named = false;
    for (const PatternName& p : PatternNames)
      if (token == p.name) {
        pattern.push_back(p.byte);
        named = true;
      }
    if (!named) pattern.push_back(Byte(token, in.Line(), "a pattern value (0-250, any, *, begin, join, set)"));
  }
  if (pattern.size() > 255) throw CompileError(in.Line(), "a pattern has at most 255 bytes");
  return pattern;
}

// Reads the optional end of a rule and also checks that nothing follows, so it must be the last
// call for a line. A missing skip and "skip 0" both give 0, which SkipText writes as nothing.
uint8_t Skip(Tokens& in) {
  uint8_t skip = 0;
  if (in.Peek() == "skip") {
    in.Next("");
    skip = in.NextByte("the rules to skip");
  }
  in.End();
  return skip;
}

uint8_t LevelByte(Tokens& in) {
  const uint8_t level = in.NextByte("the level (0 for the words)");
  // Levels are stored one higher than they are written: 0 becomes 1 and 254 becomes 255. 255 would
  // wrap round to 0, a value LevelText can't express.
  if (level == 255) throw CompileError(in.Line(), "levels go up to 254");
  return static_cast<uint8_t>(level + 1);
}

void ReadLevelLine(const SourceLine& line, LevelBlock& level, bool& featuresGiven) {
  Tokens in(line);
  // The first word is only peeked at, because a line that is no rule goes whole to ReadStep, which
  // starts again from its first token.
  const std::string_view key = in.Peek();
  if (key == "features") {
    in.Next("");
    // featuresGiven belongs to the current level and is reset by CompileCode at each [level]; the
    // line may stand anywhere within the level.
    if (featuresGiven) throw CompileError(line.number, "a second 'features' line in the level");
    level.featureCount = in.NextByte("the feature count");
    featuresGiven = true;
    in.End();
  } else if (key == "marker-rule") {
    in.Next("");
    snv::MarkerRule rule;
    rule.feature = in.NextByte("the feature");
    rule.pattern = ReadPattern(in);
    rule.continuation = Skip(in);
    level.markers.push_back(std::move(rule));
  } else if (key == "feature-rule") {
    in.Next("");
    snv::FeatureRule rule;
    rule.feature = in.NextByte("the feature");
    rule.pattern = ReadPattern(in);
    in.Expect("gives");
    rule.position = in.NextByte("the feature it sets");
    rule.value = in.NextByte("the value");
    rule.continuation = Skip(in);
    level.featureRules.push_back(std::move(rule));
  } else if (key == "context-rule") {
    in.Next("");
    snv::ContextRule rule;
    rule.conditionLevel = LevelByte(in);
    rule.conditionFeature = in.NextByte("the feature");
    rule.condition = ReadPattern(in);
    in.Expect("then");
    rule.actionLevel = LevelByte(in);
    rule.actionFeature = in.NextByte("the feature");
    rule.action = ReadPattern(in);
    in.Expect("value");
    rule.value = in.NextByte("the value");
    rule.continuation = Skip(in);
    level.contexts.push_back(std::move(rule));
  } else {
    // Steps are accepted only while all three rule lists are empty. Rules of different kinds may
    // be mixed in the source, but each kind goes to its own list, and LevelText writes the kinds
    // one after another.
    if (level.markers.size() + level.featureRules.size() + level.contexts.size() > 0)
      throw CompileError(line.number, "the group program comes before the rules of its level");
    level.group.steps.push_back(ReadStep(line));
  }
}

void CheckCount(size_t count, int line, const char* what) {
  if (count > 255) throw CompileError(line, std::string("more than 255 ") + what);
}

std::vector<uint8_t> CompileCode(const std::string& source) {
  ParserCode code;
  enum class Section { None, Reading, Compound, Category, Level } section = Section::None;
  int versionGiven = -1;
  int versionLine = 0;
  bool featuresGiven = false;
  for (const SourceLine& line : SourceLines(source)) {
    // Relies on SourceLines returning only lines with at least one token.
    const std::string_view key = line.tokens[0];
    if (key == "[reading]" || key == "[compound]" || key == "[category]" || key == "[level]") {
      ExpectTokens(line, 1, std::string(key));
      // A heading closes the level before it, so this is where a missing feature count shows; the
      // last level has no heading after it and is checked after the loop.
      if (section == Section::Level && !featuresGiven) throw CompileError(line.number, "a level without 'features'");
      section = key == "[reading]" ? Section::Reading : key == "[compound]" ? Section::Compound
                : key == "[category]" ? Section::Category : Section::Level;
      if (section == Section::Level) {
        code.levels.emplace_back();
        featuresGiven = false;
      }
      continue;
    }
    switch (section) {
      case Section::None:
        if (key != "version") throw CompileError(line.number, "expected 'version N' or a section: [reading], [compound], [category], [level]");
        ExpectTokens(line, 2, "version N");
        versionGiven = Byte(line.tokens[1], line.number, "the version");
        versionLine = line.number;
        break;
      case Section::Reading: code.reading.steps.push_back(ReadStep(line)); break;
      case Section::Category: code.category.steps.push_back(ReadStep(line)); break;
      case Section::Compound: code.compound.push_back(ReadCompoundEntry(line)); break;
      case Section::Level: ReadLevelLine(line, code.levels.back(), featuresGiven); break;
    }
  }
  if (section == Section::Level && !featuresGiven) throw CompileError(0, "a level without 'features'");
  CheckCount(code.reading.steps.size(), 0, "steps in [reading]");
  CheckCount(code.category.steps.size(), 0, "steps in [category]");
  CheckCount(code.compound.size(), 0, "entries in [compound]");
  const size_t levels = code.levels.size();
  // The version is the number of levels plus 2 and has to fit a byte: 253 + 2 = 255.
  if (levels > 253) throw CompileError(0, "more than 253 levels");
  // A version given in the source must agree with the levels present: 6 calls for 4 levels, while
  // 0, 1 and 2 all call for none. The subtraction is guarded so that small versions don't go below
  // zero.
  if (versionGiven >= 0 && static_cast<size_t>(versionGiven > 2 ? versionGiven - 2 : 0) != levels)
    throw CompileError(versionLine, "version " + std::to_string(versionGiven) + " has " +
                                        std::to_string(versionGiven > 2 ? versionGiven - 2 : 0) + " levels, the source " +
                                        std::to_string(levels));
  // Without a version line it follows from the levels, so 4 levels give version 6.
  code.version = static_cast<uint8_t>(versionGiven >= 0 ? versionGiven : static_cast<int>(levels) + 2);
  // The limit holds for each kind of rule by itself, not for their sum.
  for (const LevelBlock& level : code.levels)
    for (size_t count : {level.markers.size(), level.featureRules.size(), level.contexts.size()})
      CheckCount(count, 0, "rules of one kind in a level");
  return snv::WriteParserCode(code);
}

// ---- Back to text ----

std::string BytesText(const std::vector<uint8_t>& bytes) {
  // The colon is set off by blanks because the reader expects it as a token of its own.
  std::string text = " :";
  for (uint8_t b : bytes) text += " " + std::to_string(b);
  return text;
}

// Writes the parts in the order ReadStep takes them, with the flags before the table; once the
// colon is read, every further token counts as a table byte.
std::string StepText(const ProgramStep& step, bool readingProgram) {
  std::string text;
  const uint8_t op = step.Op();
  if (step.IsFeature()) {
    // Mode 0 reads "feature" in the reading program and "last" elsewhere; both compile to the same
    // opcode.
    text = (op == 0 && readingProgram ? std::string("feature") : std::string(ModeNames[op])) + " " + std::to_string(step.operand);
  } else if (op == pars::OpConstant) {
    text = "const " + std::to_string(step.operand);
  } else if (op == pars::OpStep) {
    text = "step " + std::to_string(step.operand);
  } else if (op == pars::OpTable) {
    text = "table " + std::to_string(step.operand);
  } else {
    text = "table2 " + std::to_string(step.operand) + " " + std::to_string(step.operand2) + " rows " +
           std::to_string(step.rows) + " columns " + std::to_string(step.columns);
  }
  if (step.ForCategory()) text += " category";
  if (step.IsOutput()) text += " output";
  if (op == pars::OpTable || op == pars::OpTable2) text += BytesText(step.table);
  return text + "\n";
}

std::string ProgramText(const FeatureProgram& program, bool readingProgram) {
  std::string text;
  for (const ProgramStep& step : program.steps) text += StepText(step, readingProgram);
  return text;
}

// A byte that has a name is written by it, even if the source gave it as a number; the compiled
// byte is the same either way.
std::string PatternText(const std::vector<uint8_t>& pattern) {
  std::string text;
  for (uint8_t byte : pattern) {
    std::string token = std::to_string(byte);
    for (const PatternName& p : PatternNames)
      if (byte == p.byte) token = p.name;
    text += " " + token;
  }
  return text;
}

std::string SkipText(uint8_t skip) { return skip != 0 ? " skip " + std::to_string(skip) : ""; }

std::optional<std::string> LevelText(const LevelBlock& level) {
  std::string text = "[level]\nfeatures " + std::to_string(level.featureCount) + "\n";
  text += ProgramText(level.group, false);
  for (const snv::MarkerRule& rule : level.markers)
    text += "marker-rule " + std::to_string(rule.feature) + PatternText(rule.pattern) + SkipText(rule.continuation) + "\n";
  for (const snv::FeatureRule& rule : level.featureRules)
    text += "feature-rule " + std::to_string(rule.feature) + PatternText(rule.pattern) + " gives " +
            std::to_string(rule.position) + " " + std::to_string(rule.value) + SkipText(rule.continuation) + "\n";
  for (const snv::ContextRule& rule : level.contexts) {
    // Undoes the shift made by LevelByte. A stored 0 has no spelling in the source, so the whole
    // level is given up rather than written wrongly.
    if (rule.conditionLevel == 0 || rule.actionLevel == 0) return std::nullopt;
    text += "context-rule " + std::to_string(rule.conditionLevel - 1) + " " + std::to_string(rule.conditionFeature) +
            PatternText(rule.condition) + " then " + std::to_string(rule.actionLevel - 1) + " " +
            std::to_string(rule.actionFeature) + PatternText(rule.action) + " value " + std::to_string(rule.value) +
            SkipText(rule.continuation) + "\n";
  }
  return text;
}

// Returns nullopt when the bytes can't be read as parser code or when a level can't be put into
// words; partial text is never returned.
std::optional<std::string> DecompileCode(const std::vector<uint8_t>& bytes) {
  ParserCode code;
  if (!snv::ReadParserCode(bytes.data(), bytes.size(), code)) return std::nullopt;
  std::string out;
  // The version is written only when CompileCode would not derive the same one: with no levels, 2
  // is left out but 0 or 1 is kept.
  if (code.version != code.levels.size() + 2) out += "version " + std::to_string(code.version) + "\n";
  out += "[reading]\n" + ProgramText(code.reading, true);
  out += "[compound]\n";
  for (const CompoundEntry& entry : code.compound) {
    const std::string type = entry.type < 4 ? PairNames[entry.type] : "type " + std::to_string(entry.type);
    out += type + " weight " + std::to_string(entry.weight) + " features " + std::to_string(entry.left) + " " +
           std::to_string(entry.right) + " table " + std::to_string(entry.rows) + " " + std::to_string(entry.columns) +
           BytesText(entry.table) + "\n";
  }
  out += "[category]\n" + ProgramText(code.category, false);
  for (const LevelBlock& level : code.levels) {
    const std::optional<std::string> text = LevelText(level);
    if (!text) return std::nullopt;
    out += *text;
  }
  // Drops the final newline. The text can't be empty here, since the three fixed headings are
  // written even for empty programs.
  out.pop_back();
  return out;
}

}  // namespace

// Ties the two directions together under the form name "programs", for the CODE chunk identified
// along with PARS.
PayloadCompiler ParserCodeCompiler() {
  return {"programs", {{pars::ChunkIdCODE, pars::ChunkIdPARS}}, CompileCode, DecompileCode};
}

}  // namespace snvfont
