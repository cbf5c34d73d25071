#include "tools/snvfont/RuleSource.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/RuleEngine.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/RuleCharset.h"
#include "tools/snvfont/RuleCheck.h"

namespace snvfont {

namespace {

constexpr char LineEnd = '\xFF';
constexpr uint8_t AllClasses = 0x7F;
// A mask byte of "[" would make its line read as a section header.
constexpr uint8_t HeaderMask = '[';
// As the last line of a source: the text ends with a NUL after its last
// line end, as some fonts store it.
constexpr const char* NulLine = "\\x{00}";

struct ClassName {
  const char* name;
  uint8_t mask;
};

// Shorthands first: the mask text uses the first name that fits.
constexpr ClassName ClassNames[] = {
    {"a-z", snv::FirstCharLowerAM | snv::FirstCharLowerNZ},
    {"a-m", snv::FirstCharLowerAM},
    {"n-z", snv::FirstCharLowerNZ},
    {"A-Z", snv::FirstCharUpperAM | snv::FirstCharUpperNZ},
    {"A-M", snv::FirstCharUpperAM},
    {"N-Z", snv::FirstCharUpperNZ},
    {"\xC3\xA4\xC3\xB6\xC3\xBC", snv::FirstCharGerman},  // "äöü": Ä Ö Ü ß ä ö ü
    {"umlaut", snv::FirstCharGerman},
    {"0-9", snv::FirstCharDigit},
    {"other", snv::FirstCharOther},
};

bool IsNameStart(char c) {
  return c == '!' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What the engine makes of a line of the rule text.
enum class LineKind { Empty, Header, Rule, Ignored };

// Byte 0 of a rule line is its mask and byte 1 the first character of the rule, hence the test of
// line[1]. The header test comes first, so a rule whose mask byte is '[' would be lost as a
// header. A line of one byte is never a rule.
LineKind KindOf(const std::string& line) {
  if (line.empty()) return LineKind::Empty;
  if (line[0] == '[') return LineKind::Header;
  if (line.size() >= 2 && IsNameStart(line[1])) return LineKind::Rule;
  return LineKind::Ignored;
}

// The results match the RuleSection values they are compared with and index the byRule arrays; -1
// means an unknown header, after which rule lines belong to no section. Only the start is tested,
// so text after the bracket is allowed.
int SectionOf(const std::string& header) {
  if (header.starts_with("[Atome]")) return 0;
  if (header.starts_with("[Axiome_1]")) return 1;
  if (header.starts_with("[Axiome_2]")) return 2;
  return -1;
}

// NUL and 0xFF are refused here because they have a meaning of their own in the rule text, and a
// converted line containing one would shift or cut off what follows it.
std::string Cp1252OrThrow(const std::string& text, int line) {
  std::string error;
  std::optional<std::string> bytes = SourceToCp1252(text, error);
  if (!bytes) throw CompileError(line, error);
  if (bytes->find('\0') != std::string::npos) throw CompileError(line, "a NUL byte would end the rule text");
  if (bytes->find(LineEnd) != std::string::npos) {
    throw CompileError(line, "byte 0xFF (\xC3\xBF) ends a line of the rule text and cannot stand inside one");
  }
  return *bytes;
}

// As constructed, with no bytes, this stands for an empty line, which still gets its own 0xFF in
// the rule text.
struct SourceLine {
  std::string bytes;     // the line of the rule text, mask byte included
  bool derived = false;  // the mask is to be derived from the pattern
  int number = 0;
  std::vector<size_t> columns;  // of each byte after the mask, from 1
};

// The number of characters of a UTF-8 text.
size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// One rule line: an optional "<classes>" then the rule itself.
SourceLine RuleLine(const std::string& text, int number) {
  SourceLine line;
  line.number = number;
  size_t restAt = 0;
  uint8_t mask = 0;
  // For "<0-9> number = A0(1..)" the '>' is at index 4, the blank after it is skipped and restAt
  // becomes 6, where the name starts.
  if (text[0] == '<') {
    size_t close = text.find('>');
    if (close == std::string::npos) throw CompileError(number, "'<' without its '>' around the first-character classes");
    std::optional<uint8_t> parsed = ParseFirstCharMask(text.substr(1, close - 1));
    if (!parsed) throw CompileError(number, "unknown first-character class in '" + text.substr(0, close + 1) + "'");
    if (*parsed == 0) throw CompileError(number, "a rule needs at least one first-character class");
    // The mask becomes the first byte of the line: '[' there would read as a header and 0xFF would
    // end the line at once. Both are refused rather than altered, since the author wrote the
    // classes out.
    if (*parsed == HeaderMask || *parsed == 0xFF) {
      throw CompileError(number, "the classes <" + text.substr(1, close - 1) +
                                     "> make a mask byte that cannot start a rule line; add or drop a class");
    }
    mask = *parsed;
    restAt = close + 1;
    while (restAt < text.size() && (text[restAt] == ' ' || text[restAt] == '\t')) ++restAt;
  } else {
    line.derived = true;
    // A placeholder that keeps the line readable as a rule until DeriveMasks replaces it.
    mask = AllClasses;
  }
  std::string rest = Cp1252OrThrow(text.substr(restAt), number);
  // rest[0] becomes byte 1 of the line, the one KindOf looks at, so this check makes sure the line
  // counts as a rule.
  if (rest.empty() || !IsNameStart(rest[0])) throw CompileError(number, "a rule begins with '!' or its name");
  line.bytes = static_cast<char>(mask) + rest;
  // Columns count characters, not bytes: in "<äöü> x" the part before the name is 9 bytes long but
  // 6 characters, so the name is at column 7.
  size_t first = 1 + CharacterCount(std::string_view(text).substr(0, restAt));
  for (size_t index : SourceCharacterIndices(std::string_view(text).substr(restAt))) line.columns.push_back(first + index);
  return line;
}

SourceLine ReadSourceLine(std::string text, int number) {
  if (!text.empty() && text.back() == '\r') text.pop_back();
  SourceLine line;
  line.number = number;
  if (text.empty()) return line;
  if (text[0] == '[') {
    line.bytes = Cp1252OrThrow(text, number);
    if (SectionOf(line.bytes) < 0) {
      throw CompileError(number, "unknown section header '" + text + "' (the engine stops reading rules at it)");
    }
    return line;
  }
  if (text[0] == ';') {
    line.bytes = Cp1252OrThrow(text.substr(1), number);
    LineKind kind = KindOf(line.bytes);
    // What follows ';' goes into the font unchanged, so ";[Axiome_1]" would open a section and
    // ";ab" would be a rule with 'a' as its mask byte. Either would also upset the pairing of
    // rules with lines.
    if (kind == LineKind::Header || kind == LineKind::Rule) {
      throw CompileError(number, "a kept line after ';' must not read as a rule or a header");
    }
    return line;
  }
  if (text[0] == '<' || IsNameStart(text[0])) return RuleLine(text, number);
  throw CompileError(number, "expected a section header, a rule, ';' or '#'");
}

// Masks left out are the least that admits every first character the
// patterns can consume; references take the masks of their rules, so the
// masks grow together until none changes.
void DeriveMasks(std::vector<SourceLine>& lines) {
  std::string text;
  for (const SourceLine& line : lines) text += line.bytes + LineEnd;
  snv::RuleEngine engine;
  engine.Compile(text.data(), text.size());
  std::vector<SourceLine*> byRule[3];
  int section = -1;
  for (SourceLine& line : lines) {
    LineKind kind = KindOf(line.bytes);
    if (kind == LineKind::Header) section = SectionOf(line.bytes);
    if (kind == LineKind::Rule && section >= 0) byRule[section].push_back(&line);
  }
  for (int s = 0; s < 3; ++s) {
    for (SourceLine* line : byRule[s]) {
      if (line->derived) line->bytes[0] = 0;
    }
  }
  // A rule the engine has disabled, or an index without a line, adds no classes to the rule that
  // refers to it.
  auto maskOf = [&](snv::RuleSection list, size_t index) -> uint8_t {
    const auto& rules = byRule[static_cast<int>(list)];
    const auto& compiled = engine.Rules(list);
    if (index >= rules.size() || !compiled[index].enabled) return 0;
    return static_cast<uint8_t>(rules[index]->bytes[0]);
  };
  // Bits are only ever added and a mask has eight of them, so the loop must end, even when rules
  // refer to each other in a circle.
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 0; s < 3; ++s) {
      const auto& compiled = engine.Rules(static_cast<snv::RuleSection>(s));
      for (size_t i = 0; i < byRule[s].size(); ++i) {
        SourceLine& line = *byRule[s][i];
        if (!line.derived) continue;
        auto old = static_cast<uint8_t>(line.bytes[0]);
        uint8_t mask = old | snv::RuleEngine::FirstCharClasses(compiled[i].pattern, maskOf);
        if (mask != old) {
          line.bytes[0] = static_cast<char>(mask);
          changed = true;
        }
      }
    }
  }
  for (SourceLine& line : lines) {
    if (!line.derived) continue;
    auto mask = static_cast<uint8_t>(line.bytes[0]);
    // Nothing to go by: every class. A wider mask only costs a try.
    if (mask == 0) mask = AllClasses;
    if (mask == HeaderMask) mask |= snv::FirstCharUpperAM;
    line.bytes[0] = static_cast<char>(mask);
  }
}

std::string MaskedLine(const std::string& line) {
  return "<" + FirstCharMaskText(static_cast<uint8_t>(line[0])) + "> " + Cp1252ToSource(line.substr(1));
}

// A blank at the end of a line would not survive an editor.
std::string KeepTrailingBlank(std::string text) {
  // Only the very last blank is escaped: "ab" followed by two blanks becomes "ab \x{20}", and the
  // first blank is then no longer at the end of the line.
  if (text.empty() || (text.back() != ' ' && text.back() != '\t')) return text;
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x{%02X}", static_cast<uint8_t>(text.back()));
  text.pop_back();
  return text + hex;
}

}  // namespace

// Takes names from the table in order and clears their bits, so a mask with both lowercase halves
// gives "a-z" and not "a-m n-z" as well. "umlaut" has the same bits as the name before it and is
// therefore read but never written. A mask with the top bit set has no class names and is written
// in hexadecimal.
std::string FirstCharMaskText(uint8_t mask) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", mask);
  if (mask > AllClasses) return hex;
  if (mask == AllClasses) return "all";
  std::string text;
  uint8_t left = mask;
  for (const ClassName& name : ClassNames) {
    if ((left & name.mask) != name.mask) continue;
    if (!text.empty()) text += ' ';
    text += name.name;
    left = static_cast<uint8_t>(left & ~name.mask);
  }
  return text;
}

// The result is the union of the words, so order and repeats do not matter. A text without words
// gives 0, not nullopt; RuleLine refuses that separately.
std::optional<uint8_t> ParseFirstCharMask(const std::string& text) {
  uint8_t mask = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \t,", i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    i = end;
    if (word == "all") {
      mask |= AllClasses;
      continue;
    }
    if (word.size() == 4 && word.starts_with("0x")) {
      unsigned value = 0;
      if (std::sscanf(word.c_str() + 2, "%2x", &value) != 1) return std::nullopt;
      mask |= static_cast<uint8_t>(value);
      continue;
    }
    bool known = false;
    for (const ClassName& name : ClassNames) {
      if (word == name.name) {
        mask |= name.mask;
        known = true;
      }
    }
    if (!known) return std::nullopt;
  }
  return mask;
}

// The engine gives the index of the first rule with that name, and a walk over the raw lines then
// counts the rule lines of the section up to the same index. The line is copied with its mask
// byte, so the rule keeps its first-character classes.
std::vector<uint8_t> SingleRuleText(const std::vector<uint8_t>& text, snv::RuleSection section,
                                    const std::string& name) {
  snv::RuleEngine engine;
  engine.Compile(reinterpret_cast<const char*>(text.data()), text.size());
  const std::vector<snv::Rule>& rules = engine.Rules(section);
  size_t index = 0;
  while (index < rules.size() && rules[index].name != name) ++index;
  if (index == rules.size()) return {};
  std::string kept, chosen;
  size_t seen = 0;
  int current = -1;
  std::string all(text.begin(), text.end());
  for (size_t start = 0; start < all.size();) {
    // Without a closing line end, find returns npos and min turns it into the end of the text,
    // which also ends the loop.
    size_t end = std::min(all.find(LineEnd, start), all.size());
    std::string line = all.substr(start, end - start);
    start = end + 1;
    LineKind kind = KindOf(line);
    if (kind == LineKind::Header) current = SectionOf(line);
    // The order of the tests matters: seen grows only on rule lines of the wanted section.
    if (kind == LineKind::Rule && current >= 0 && current == static_cast<int>(section) && seen++ == index) {
      chosen = line;
    }
    // Drops the old Axiome_2 headers and rules. The wanted rule is picked before this, so it may
    // come from Axiome_2 itself; one from another section also stays where it was, for rules that
    // refer to it.
    if ((kind == LineKind::Header || kind == LineKind::Rule) && current == 2) continue;
    kept += line + LineEnd;
  }
  kept += std::string("[Axiome_2]") + LineEnd + chosen + LineEnd;
  return std::vector<uint8_t>(kept.begin(), kept.end());
}

namespace {

// The lines of a source, comments left out; nulEnd tells whether its last
// line asks for a NUL after the text.
std::vector<SourceLine> ReadSourceLines(const std::string& source, bool& nulEnd) {
  std::string text = source;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<SourceLine> lines;
  nulEnd = false;
  if (text.empty()) return lines;
  // One line end at the very end closes the last line rather than starting
  // an empty one.
  if (text.back() == '\n') text.pop_back();
  int number = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string lineText = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Comment lines are counted although they are not kept, so that messages name the line the
    // author sees.
    ++number;
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    // Only the last line may ask for the NUL. Anywhere else the same text goes to ReadSourceLine,
    // which refuses it because no kind of line starts with a backslash.
    if (lineText == NulLine && end == std::string::npos) {
      nulEnd = true;
    } else if (!lineText.starts_with("#")) {
      lines.push_back(ReadSourceLine(lineText, number));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string RuleTextOf(const std::vector<SourceLine>& lines) {
  std::string text;
  for (const SourceLine& line : lines) text += line.bytes + LineEnd;
  return text;
}

}  // namespace

std::vector<uint8_t> CompileRuleSource(const std::string& source) {
  bool nulEnd = false;
  std::vector<SourceLine> lines = ReadSourceLines(source, nulEnd);
  DeriveMasks(lines);
  std::string text = RuleTextOf(lines);
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The NUL comes after the last 0xFF and is not a line of its own.
  if (nulEnd) bytes.push_back(0);
  return bytes;
}

// Masks left out stay at the placeholder. It is one byte, like a derived mask, so byte positions
// in the lines are the same as in the compiled text.
std::vector<SourceDiagnostic> CheckRuleSource(const std::string& source) {
  bool nulEnd = false;
  std::vector<SourceLine> lines = ReadSourceLines(source, nulEnd);
  std::string text = RuleTextOf(lines);
  snv::RuleEngine engine;
  engine.Compile(text.data(), text.size());
  std::vector<const SourceLine*> byRule[3];
  int section = -1;
  for (const SourceLine& line : lines) {
    LineKind kind = KindOf(line.bytes);
    if (kind == LineKind::Header) section = SectionOf(line.bytes);
    if (kind == LineKind::Rule && section >= 0) byRule[section].push_back(&line);
  }
  std::vector<SourceDiagnostic> diagnostics;
  for (const PatternFault& fault : CheckRulePatterns(engine)) {
    const SourceLine& line = *byRule[static_cast<int>(fault.section)][fault.rule];
    const snv::Rule& rule = engine.Rules(fault.section)[fault.rule];
    // The pattern is the rest of its line; the first byte of a line is its mask.
    size_t byte = line.bytes.size() - rule.pattern.size() + fault.offset;
    size_t column = byte >= 1 && byte - 1 < line.columns.size() ? line.columns[byte - 1]
                    : line.columns.empty()                       ? 1
                                                                 : line.columns.back() + 1;
    diagnostics.push_back({line.number, static_cast<int>(column), fault.message});
  }
  return diagnostics;
}

PayloadCompiler RuleSourceCompiler() {
  PayloadCompiler compiler;
  compiler.name = "rules";
  for (snv::ChunkId component : {snv::MakeChunkId("TXFX"), snv::MakeChunkId("PREP"), snv::MakeChunkId("PHFX")}) {
    compiler.contexts.push_back({snv::MakeChunkId("DATA"), component});
  }
  compiler.compile = CompileRuleSource;
  compiler.check = CheckRuleSource;
  compiler.decompile = DecompileRuleText;
  return compiler;
}

std::optional<std::string> DecompileRuleText(const std::vector<uint8_t>& text) {
  std::string all(text.begin(), text.end());
  bool nulEnd = !all.empty() && all.back() == '\0';
  if (nulEnd) all.pop_back();
  // The last byte must be a line end, which also means the search for one in the loop below cannot
  // fail.
  if (!all.empty() && all.back() != LineEnd) return std::nullopt;
  if (all.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> lines;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(LineEnd, start);
    std::string line = all.substr(start, end - start);
    start = end + 1;
    switch (KindOf(line)) {
      case LineKind::Empty: lines.emplace_back(); break;
      case LineKind::Header: lines.push_back(KeepTrailingBlank(Cp1252ToSource(line))); break;
      case LineKind::Rule: lines.push_back(KeepTrailingBlank(MaskedLine(line))); break;
      // The ';' marks the line as kept; without it the compiler would refuse the line or read it
      // as something else.
      case LineKind::Ignored: lines.push_back(";" + KeepTrailingBlank(Cp1252ToSource(line))); break;
    }
  }
  if (nulEnd) lines.push_back(NulLine);
  std::string source;
  for (size_t i = 0; i < lines.size(); ++i) source += (i > 0 ? "\n" : "") + lines[i];
  // The line end that closes the text stands for an empty last line.
  if (!lines.empty() && lines.back().empty()) source += '\n';
  // The reader drops one line end at the end of a source, so for the lines "a" and "" the result
  // must be "a" with two line ends; with one, the empty line would be lost on compiling again.
  return source;
}

}  // namespace snvfont
