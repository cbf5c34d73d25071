/*
 * Converts between one-byte phoneme codes and their SAMPA spellings, and prints 16-bit phoneme
 * items as text. One constant table, indexed by code, drives both directions: code to text is a
 * plain lookup, while text to code goes through an index of the same table built on first use.
 * SampaToCodes steps through the text by repeated calls of SampaCodeAt.
 */
#include "engine/framework/Phonemes.h"

#include <algorithm>
#include <cstring>

namespace snv {

namespace {

// Indexed by code; 164 codes have a spelling.
constexpr const char* SampaTable[256] = {
    "", "<", "|", ">", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    " ", "", "\"", "#", "", "%", "", "'",
    "", "", "", "+", ",", "-", "", "",
    "", "", "", "", "", "", "", "",
    "", "", ":", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "[", "", "]", "", "",
    "", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "", "", "", "", ".",
    "a~", "e~", "E~", "o~", "9~", "6", "@", "3",
    "Q", "@\\", "R", "r\\", "a=", "e=", "i=", "o=",
    "2=", "y=", "u=", "6=", "E=", "A", "V", "E",
    "I", "O", "2", "Y", "U", "{", "9", "&",
    "1", "}", "M", "7", "4\\", "P", "R\\", "4",
    "G", "p\\", "B", "T", "D", "S", "Z", "s\\",
    "z\\", "C", "j\\", "X", "L", "5", "8", "3\\",
    "?", "F", "N", "J", "m=", "n=", "l=", "5=",
    "F=", "N=", "J=", "H", "X\\", "J\\", "?\\", "h\\",
    "x\\", "H\\", "G\\", "N\\", "(dZ)", "(pf)", "(ts)", "(tS)",
    "(au)", "(ai)", "(ao)", "(ae)", "(eu)", "(ei)", "(eo)", "(E6)",
    "(Ei)", "(@o)", "(oi)", "(oy)", "(oe)", "(ou)", "(9y)", "(ui)",
    "(ir)", "(er)", "(ur)", "(or)", "(Or)", "(Ar)", "(Vr)", "({r)",
    "(3r)", "(aur)", "(air)", "(eir)", "(uir)", "", "", "",
    "c_h", "k_h", "p_h", "t_h", "(ts)_h", "w_h", "k_w", "P_",
    "B_", "T_", "D_", "K_", "G_", "c_", "J\\_", "",
};

}  // namespace

const char* SampaOf(uint8_t code) { return SampaTable[code]; }

// Unused codes add nothing. Parsing the result may give other codes: "c_" followed by "h" reads
// back as the single code "c_h".
std::string CodesToSampa(const uint8_t* codes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += SampaTable[codes[i]];
  return text;
}

namespace {

// The codes whose spelling begins with each byte, longest spelling first
// (the lower code first among equals). Built once, then only read.
struct SpellingIndex {
  std::vector<uint8_t> byFirst[256];

  SpellingIndex() {
    // Leaving out empty spellings means a match is at least one byte long, so the loop in
    // SampaToCodes moves forward.
    for (int code = 0; code < 256; ++code)
      if (SampaTable[code][0] != '\0') byFirst[static_cast<uint8_t>(SampaTable[code][0])].push_back(static_cast<uint8_t>(code));
    // Longest first lets the first match win: "a~" is tried before "a", and "(ts)_h" before
    // "(ts)".
    for (std::vector<uint8_t>& codes : byFirst)
      std::stable_sort(codes.begin(), codes.end(),
                       [](uint8_t a, uint8_t b) { return std::strlen(SampaTable[a]) > std::strlen(SampaTable[b]); });
  }
};

const SpellingIndex& Spellings() {
  static const SpellingIndex index;
  return index;
}

}  // namespace

bool SampaCodeAt(std::string_view text, size_t at, uint8_t& code, size_t& length) {
  if (at >= text.size()) return false;
  // The cast keeps bytes above 0x7F from becoming a negative index where char is signed.
  for (uint8_t candidate : Spellings().byFirst[static_cast<uint8_t>(text[at])]) {
    const std::string_view spelling = SampaTable[candidate];
    if (text.substr(at, spelling.size()) == spelling) {
      code = candidate;
      length = spelling.size();
      return true;
    }
  }
  return false;
}

std::optional<std::vector<uint8_t>> SampaToCodes(std::string_view text) {
  std::vector<uint8_t> codes;
  // A code uses up at least one byte of text, so this is enough room. Empty text yields an empty
  // list, not a failure.
  codes.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint8_t code = 0;
    size_t length = 0;
    if (!SampaCodeAt(text, at, code, length)) return std::nullopt;
    codes.push_back(code);
    at += length;
  }
  return codes;
}

std::string PhonemeItemsText(const uint8_t* data, size_t bytes) {
  using namespace phoneme_item;
  std::string text;
  // Stops before an odd last byte, which is not half of a complete item.
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    // Low byte first: bytes 0x61 0x19 give 0x1961, which prints as "#'a:" (word boundary, primary
    // stress, code 0x61, length). MorphStart and Nucleus bits leave no trace in the text.
    auto item = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
    uint16_t boundary = item & BoundaryMask;
    if (boundary == BoundarySyllable) text += '-';
    if (boundary == BoundaryWord) text += '#';
    uint16_t stress = item & StressMask;
    if (stress == StressPrimary) text += '\'';
    if (stress == StressSecondary) text += '"';
    text += SampaTable[item & CodeMask];
    if ((item & LengthMask) != 0) text += ':';
  }
  return text;
}

}  // namespace snv
