// ASSE as text:
//   sonority 9 a e i o u         property bits 0-3 of these phonemes
//   stress 1 '                   a stress mark and its level
//   length 1 :                   a length mark and its value
//   syllable -                   a syllable-boundary mark
//   bits 0x0200 X                any other property bits
//   junctions 2                  a junction group: its feature descriptor
//   row 1 : 3 part 4 syllable    previous value : current value and type ...
//   onset S t r                  a permitted onset, in spoken order
//   substitute /#st/ /#St/       a post-lexical substitution
// Phonemes are SAMPA symbols ("$HH" for a code by number).
#include <array>
#include <cstdio>
#include <string>

#include "engine/text/ParserSounds.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

using snv::ParserSounds;
namespace pars = snv::pars;

// Bits 9 to 15, the ones that the "bits" lines may set.
constexpr uint16_t OtherBits = 0xFE00;
// The index is the type's number. Entry 0 is empty, so type 0 has no name and is written as a
// number.
constexpr const char* JunctionNames[] = {"", "soft", "syllable", "part"};

// Adding the slashes lets ParsePhonemes do the work, "$HH" codes included. The token must come to
// exactly one code, so two symbols run together are refused.
uint8_t Symbol(std::string_view token, int line) {
  const std::string codes = ParsePhonemes("/" + std::string(token) + "/", line);
  if (codes.size() != 1) throw CompileError(line, "'" + std::string(token) + "' is not one phoneme symbol");
  return static_cast<uint8_t>(codes[0]);
}

std::string SymbolText(uint8_t code) {
  const std::string text = PhonemeText(std::string(1, static_cast<char>(code)));
  // "#" at the start of a token would begin a comment.
  if (text[1] == '#') return "$23";
  // Takes the slashes off again: "/a/" has three characters, and the one from position 1 is kept.
  return text.substr(1, text.size() - 2);
}

// Fills sounds_ line by line and writes it out at the end. It also remembers which property bits
// were given, so an object serves one source only.
class SoundSource {
 public:
  std::vector<uint8_t> Compile(const std::string& source) {
    for (const SourceLine& line : SourceLines(source)) ReadLine(line);
    return snv::WriteParserSounds(sounds_);
  }

 private:
  // Sets one field of the property word for the phonemes from the third token on. The value must
  // already be shifted into the place of the mask.
  void SetField(const SourceLine& line, uint16_t mask, uint16_t value) {
    for (size_t t = 2; t < line.tokens.size(); ++t) {
      const uint8_t code = Symbol(line.tokens[t], line.number);
      uint16_t& property = sounds_.properties[code];
      // The test looks at given_ rather than at the property, so a level of 0 counts as given too:
      // "sonority 0 a" followed by "sonority 9 a" is an error.
      if ((given_[code] & mask) != 0)
        throw CompileError(line.number, "'" + std::string(line.tokens[t]) + "' has this property already");
      given_[code] |= mask;
      // Only the bits under the mask are replaced, so sonority, stress and length lines can name
      // the same phoneme in any order.
      property = static_cast<uint16_t>((property & ~mask) | value);
    }
  }

  void ReadLine(const SourceLine& line) {
    const std::string_view key = line.tokens[0];
    // The limit passed in is the largest value the field holds before shifting, which keeps a
    // level from spilling into neighbouring bits.
    auto level = [&](uint32_t max) { return ParseNumber(TokenAt(line, 1, "the value"), max, line.number, "the value"); };
    if (key == "sonority") {
      SetField(line, pars::SonorityMask, static_cast<uint16_t>(level(15)));
    } else if (key == "stress") {
      SetField(line, pars::StressMarkMask, static_cast<uint16_t>(level(3) << pars::StressMarkShift));
    } else if (key == "length") {
      SetField(line, pars::LengthMarkMask, static_cast<uint16_t>(level(3) << pars::LengthMarkShift));
    } else if (key == "bits") {
      const uint32_t bits = level(0xFFFF);
      // Lower bits have line types of their own, so 0x0100 is refused here and 0x0200 is the
      // lowest bit taken.
      if (bits & ~OtherBits) throw CompileError(line.number, "'bits' takes bits 9-15 (0x0200-0x8000) only");
      SetField(line, OtherBits, static_cast<uint16_t>(bits));
    } else if (key == "syllable") {
      // This line has no value, so its symbols begin at token 1. Naming a phoneme twice does no
      // harm, as the bit is only set again.
      for (size_t t = 1; t < line.tokens.size(); ++t) {
        const uint8_t code = Symbol(line.tokens[t], line.number);
        sounds_.properties[code] |= pars::SyllableMark;
      }
    } else if (key == "junctions") {
      ExpectTokens(line, 2, "junctions DESCRIPTOR");
      snv::JunctionGroup group;
      group.descriptor = static_cast<uint8_t>(level(255));
      sounds_.junctions.push_back(group);
      if (sounds_.junctions.size() > 255) throw CompileError(line.number, "more than 255 junction groups");
    } else if (key == "row") {
      ReadRow(line);
    } else if (key == "onset") {
      std::vector<uint8_t> onset;
      for (size_t t = line.tokens.size(); t-- > 1;) {
        const uint8_t code = Symbol(line.tokens[t], line.number);
        if (code == 0 || code == pars::OnsetEnd) throw CompileError(line.number, "an onset cannot hold code 0 or 0A");
        onset.push_back(code);
      }
      sounds_.onsets.push_back(std::move(onset));
    } else if (key == "substitute") {
      ExpectTokens(line, 3, "substitute /PATTERN/ /REPLACEMENT/");
      const std::string pattern = ParsePhonemes(line.tokens[1], line.number);
      const std::string replacement = ParsePhonemes(line.tokens[2], line.number);
      if (pattern.find('\0') != std::string::npos || replacement.find('\0') != std::string::npos)
        throw CompileError(line.number, "a substitution cannot hold code 0");
      sounds_.substitutions.push_back({{pattern.begin(), pattern.end()}, {replacement.begin(), replacement.end()}});
    } else {
      throw CompileError(line.number, "unknown line '" + std::string(key) + "'");
    }
  }

  void ReadRow(const SourceLine& line) {
    // A row has no group number: it joins the group opened by the latest "junctions" line, so the
    // order of these lines matters.
    if (sounds_.junctions.empty()) throw CompileError(line.number, "a row comes after its 'junctions' line");
    // Three tokens and then pairs make an odd count. "row 1 : 3 part 4 syllable" has seven and
    // gives the pairs (3, 3) and (4, 2), the types being indices into JunctionNames.
    if (line.tokens.size() < 3 || line.tokens[2] != ":" || line.tokens.size() % 2 != 1)
      throw CompileError(line.number, "expected 'row LEFT : RIGHT TYPE ...'");
    snv::JunctionRow row;
    row.left = static_cast<uint8_t>(ParseNumber(line.tokens[1], 255, line.number, "the previous morph's value"));
    for (size_t t = 3; t + 1 < line.tokens.size(); t += 2) {
      snv::JunctionPair pair;
      pair.right = static_cast<uint8_t>(ParseNumber(line.tokens[t], 255, line.number, "the current morph's value"));
      const std::string_view type = line.tokens[t + 1];
      pair.type = 0;
      bool named = false;
      for (uint8_t i = 1; i < 4; ++i)
        if (type == JunctionNames[i]) {
          pair.type = i;
          named = true;
        }
      if (!named) pair.type = static_cast<uint8_t>(ParseNumber(type, 255, line.number, "the type (soft, syllable, part)"));
      row.pairs.push_back(pair);
    }
    if (row.pairs.size() > 255) throw CompileError(line.number, "more than 255 pairs in a row");
    snv::JunctionGroup& group = sounds_.junctions.back();
    group.rows.push_back(std::move(row));
    if (group.rows.size() > 255) throw CompileError(line.number, "more than 255 rows in a group");
  }

  ParserSounds sounds_;
  std::array<uint16_t, 256> given_{};
};

std::string PropertyLines(const ParserSounds& sounds) {
  std::string out;
  // Writes one line with the symbols of all codes whose property word passes the test, or nothing
  // if none does.
  auto line = [&](const std::string& head, auto&& wanted) {
    std::string symbols;
    for (int code = 0; code < 256; ++code)
      if (wanted(sounds.properties[code])) symbols += " " + SymbolText(static_cast<uint8_t>(code));
    if (!symbols.empty()) out += head + symbols + "\n";
  };
  // Levels start at 1 here and below, so a phoneme whose field is 0 gets no line for it.
  for (int v = 1; v <= 15; ++v)
    line("sonority " + std::to_string(v), [v](uint16_t p) { return (p & pars::SonorityMask) == v; });
  for (int v = 1; v <= 3; ++v)
    line("stress " + std::to_string(v), [v](uint16_t p) { return ((p & pars::StressMarkMask) >> pars::StressMarkShift) == v; });
  for (int v = 1; v <= 3; ++v)
    line("length " + std::to_string(v), [v](uint16_t p) { return ((p & pars::LengthMarkMask) >> pars::LengthMarkShift) == v; });
  line("syllable", [](uint16_t p) { return (p & pars::SyllableMark) != 0; });
  // One entry for each pattern of the seven upper bits: shifting by 9 takes 0x0200 to 1 and 0xFE00
  // to 127.
  std::array<bool, 128> seen{};
  for (uint16_t p : sounds.properties) {
    const uint16_t bits = p & OtherBits;
    // Each combination gets one line with all its bits. Splitting it into a line per bit would not
    // compile, because SetField accepts the whole mask only once per phoneme.
    if (bits == 0 || seen[bits >> 9]) continue;
    seen[bits >> 9] = true;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", bits);
    line(std::string("bits ") + hex, [bits](uint16_t q) { return (q & OtherBits) == bits; });
  }
  return out;
}

std::optional<std::string> DecompileSounds(const std::vector<uint8_t>& bytes) {
  ParserSounds sounds;
  if (!snv::ReadParserSounds(bytes.data(), bytes.size(), sounds)) return std::nullopt;
  std::string out = PropertyLines(sounds);
  for (const snv::JunctionGroup& group : sounds.junctions) {
    out += "junctions " + std::to_string(group.descriptor) + "\n";
    for (const snv::JunctionRow& row : group.rows) {
      // Rows follow directly after their own "junctions" line, since ReadRow attaches them to the
      // latest group.
      out += "row " + std::to_string(row.left) + " :";
      for (const snv::JunctionPair& pair : row.pairs)
        out += " " + std::to_string(pair.right) + " " +
               (pair.type >= 1 && pair.type <= 3 ? std::string(JunctionNames[pair.type]) : std::to_string(pair.type));
      out += "\n";
    }
  }
  for (const std::vector<uint8_t>& onset : sounds.onsets) {
    out += "onset";
    for (size_t i = onset.size(); i-- > 0;) out += " " + SymbolText(onset[i]);
    out += "\n";
  }
  for (const snv::Substitution& rule : sounds.substitutions)
    out += "substitute " + PhonemeText({reinterpret_cast<const char*>(rule.pattern.data()), rule.pattern.size()}) + " " +
           PhonemeText({reinterpret_cast<const char*>(rule.replacement.data()), rule.replacement.size()}) + "\n";
  // Sounds with no properties, groups, onsets or substitutions give an empty text, which has no
  // newline to remove.
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

PayloadCompiler ParserSoundCompiler() {
  return {"sounds",
          {{pars::ChunkIdASSE, pars::ChunkIdPARS}},
          [](const std::string& source) { return SoundSource().Compile(source); },
          DecompileSounds};
}

}  // namespace snvfont
