// FORM as text:
//   format 2
//   cell-size 2
//   extra-parts 4
//   max-analyses 256
//   max-combinations 256
//   reserved 0
//   map A-Z a-z                 charMap: these bytes compare as those
//   class upper A-Z Ä Ö Ü       charClass; bytes in no class line are "none"
#include <string>

#include "engine/text/ParserForm.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

using snv::ParserForm;

struct ClassName {
  const char* name;
  uint8_t value;
};

// ClassValue and ClassText both search this table from the front, so a name added here is read and
// written alike.
constexpr ClassName ClassNames[] = {
    {"blank", snv::pars::ClassBlank}, {"punct", snv::pars::ClassPunct},   {"digit", snv::pars::ClassDigit},
    {"none", snv::pars::ClassNone},   {"upper", snv::pars::ClassUpper},   {"lower", snv::pars::ClassLower},
    {"upper2", snv::pars::ClassUpper2}, {"lower2", snv::pars::ClassLower2},
};

struct CharRange {
  uint8_t first;
  uint8_t last;
};

// ParseCharacter moves at past what it read, so the checks on at see what is left. For "A-Z" it is
// 1 at the hyphen and 3, the item's size, after "Z". A hyphen alone is a single character, because
// the item ends there before a range is looked for. Reversed ranges such as "Z-A" are refused, so
// callers can count from first up to last.
CharRange ParseRange(std::string_view item, int line) {
  size_t at = 0;
  const uint8_t first = ParseCharacter(item, at, line);
  if (at == item.size()) return {first, first};
  if (item[at] != '-') throw CompileError(line, "expected a character or a range X-Y, not '" + std::string(item) + "'");
  ++at;
  const uint8_t last = ParseCharacter(item, at, line);
  if (at != item.size() || last < first)
    throw CompileError(line, "expected a character or a range X-Y, not '" + std::string(item) + "'");
  return {first, last};
}

std::string RangeText(uint8_t first, uint8_t last) {
  return first == last ? CharacterText(first) : CharacterText(first) + "-" + CharacterText(last);
}

// Names are tried before numbers, so a class that has no name can still be given by its value,
// which is how ClassText writes it.
uint8_t ClassValue(std::string_view name, int line) {
  for (const ClassName& c : ClassNames)
    if (name == c.name) return c.value;
  return static_cast<uint8_t>(ParseNumber(name, 255, line, "a class (blank, punct, digit, none, upper, lower, upper2, lower2 or a number)"));
}

std::string ClassText(uint8_t value) {
  for (const ClassName& c : ClassNames)
    if (value == c.value) return c.name;
  return std::to_string(value);
}

void ReadMap(const SourceLine& line, ParserForm& form) {
  ExpectTokens(line, 3, "map FROM TO");
  const CharRange from = ParseRange(line.tokens[1], line.number);
  const CharRange to = ParseRange(line.tokens[2], line.number);
  // The ranges are paired by offset, so they must be equally long: for "map A-Z a-z" both
  // differences are 25, and offset 0 sends 65 to 97.
  if (from.last - from.first != to.last - to.first)
    throw CompileError(line.number, "the two ranges of a map line have different lengths");
  // A byte mapped by two lines keeps the later target; unlike class lines, map lines aren't
  // checked for repeats.
  for (int i = 0; i <= from.last - from.first; ++i) form.charMap[from.first + i] = static_cast<uint8_t>(to.first + i);
}

// The given array belongs to CompileForm and spans all class lines of the source, so a byte listed
// again is an error even when the class is the same.
void ReadClass(const SourceLine& line, ParserForm& form, std::array<bool, 256>& given) {
  const uint8_t value = ClassValue(TokenAt(line, 1, "the class"), line.number);
  for (size_t t = 2; t < line.tokens.size(); ++t) {
    const CharRange range = ParseRange(line.tokens[t], line.number);
    // The counter is an int because last may be 255; a uint8_t would wrap to 0 and the loop would
    // not end.
    for (int b = range.first; b <= range.last; ++b) {
      if (given[b]) throw CompileError(line.number, "byte " + std::to_string(b) + " is in two class lines");
      given[b] = true;
      form.charClass[b] = value;
    }
  }
}

std::vector<uint8_t> CompileForm(const std::string& source) {
  ParserForm form;
  // ClassLines writes nothing for this class, so the fill has to come before the lines are read to
  // give those bytes back their value.
  form.charClass.fill(snv::pars::ClassNone);
  std::array<bool, 256> given{};
  for (const SourceLine& line : SourceLines(source)) {
    const std::string_view key = line.tokens[0];
    // Shared by the one-number lines: it checks for exactly two tokens, then the limit. A field
    // whose line is missing keeps the value ParserForm starts with, and a repeated line overwrites
    // the earlier one.
    auto number = [&](uint32_t max) {
      ExpectTokens(line, 2, std::string(key) + " N");
      return ParseNumber(line.tokens[1], max, line.number, std::string(key));
    };
    if (key == "format") form.format = static_cast<uint8_t>(number(255));
    else if (key == "cell-size") form.cellSize = number(UINT32_MAX);
    else if (key == "extra-parts") form.extraParts = number(UINT32_MAX);
    else if (key == "max-analyses") form.maxAnalyses = number(UINT32_MAX);
    else if (key == "max-combinations") form.maxCombinations = number(UINT32_MAX);
    else if (key == "reserved") form.reserved = number(UINT32_MAX);
    else if (key == "map") ReadMap(line, form);
    else if (key == "class") ReadClass(line, form, given);
    else throw CompileError(line.number, "unknown line '" + std::string(key) + "'");
  }
  return snv::WriteParserForm(form);
}

// Writes the bytes that don't map to themselves, gathering neighbours into ranges that ReadMap can
// pair by offset again.
std::string MapLines(const ParserForm& form) {
  std::string out;
  for (int b = 0; b < 256;) {
    if (form.charMap[b] == b) {
      ++b;
      continue;
    }
    // A run grows while the targets rise by one along with the bytes, and stops at a byte that
    // maps to itself. With A-Z mapped to a-z, b is 65 and end stops at 91, which gives "map A-Z
    // a-z".
    int end = b + 1;
    while (end < 256 && form.charMap[end] != end && form.charMap[end] == form.charMap[end - 1] + 1) ++end;
    out += "map " + RangeText(static_cast<uint8_t>(b), static_cast<uint8_t>(end - 1)) + " " +
           RangeText(form.charMap[b], form.charMap[end - 1]) + "\n";
    b = end;
  }
  return out;
}

std::string ClassLines(const ParserForm& form) {
  std::string out;
  // Going by class value rather than by byte puts all ranges of a class on one line, however
  // scattered they are.
  for (int value = 0; value < 256; ++value) {
    if (value == snv::pars::ClassNone) continue;
    std::string ranges;
    for (int b = 0; b < 256;) {
      if (form.charClass[b] != value) {
        ++b;
        continue;
      }
      int end = b + 1;
      while (end < 256 && form.charClass[end] == value) ++end;
      ranges += " " + RangeText(static_cast<uint8_t>(b), static_cast<uint8_t>(end - 1));
      b = end;
    }
    if (!ranges.empty()) out += "class " + ClassText(static_cast<uint8_t>(value)) + ranges + "\n";
  }
  return out;
}

std::optional<std::string> DecompileForm(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != snv::pars::FormSize) return std::nullopt;
  ParserForm form;
  // Read as it stands, whatever its format byte says.
  std::vector<uint8_t> asFormat2 = bytes;
  // Only the copy is changed. The real format byte stays in bytes and is written from there below,
  // since form no longer holds it.
  asFormat2[0] = snv::pars::FormFormat;
  snv::ReadParserForm(asFormat2.data(), asFormat2.size(), form);
  std::string out;
  // The format line appears only when the byte differs from the usual one, so an ordinary form
  // shows none.
  if (bytes[0] != snv::pars::FormFormat) out += "format " + std::to_string(bytes[0]) + "\n";
  out += "cell-size " + std::to_string(form.cellSize) + "\n";
  out += "extra-parts " + std::to_string(form.extraParts) + "\n";
  out += "max-analyses " + std::to_string(form.maxAnalyses) + "\n";
  out += "max-combinations " + std::to_string(form.maxCombinations) + "\n";
  if (form.reserved != 0) out += "reserved " + std::to_string(form.reserved) + "\n";
  out += MapLines(form);
  out += ClassLines(form);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

PayloadCompiler ParserFormCompiler() {
  return {"form", {{snv::pars::ChunkIdFORM, snv::pars::ChunkIdPARS}}, CompileForm, DecompileForm};
}

}  // namespace snvfont
