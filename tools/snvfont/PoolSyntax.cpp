/*
 * Translates the numeric codes of a unit pool into source words and back, as pairs of a writer and
 * a reader that have to change together. Codes with a name are written by that name and the rest
 * as numbers, with ParseNumber doing the range checks for the readers. Rule words build on the
 * phone words: RuleWordText splits a 32-bit word into fields, and ParseRuleWord checks a line
 * already cut into words and packs the fields again. Readers answer bad input with nullopt, and
 * ParseRuleWord also gives a reason.
 */
#include "tools/snvfont/PoolSyntax.h"

#include <cstdio>
#include <cstring>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/MSegSegment.h"
#include "engine/signal/PcmCodecs.h"

namespace snvfont {

namespace {

// Indexed by the kind's number. KindWord and ParseKindWord both use the length 4 as a literal, so
// a new name means changing them too.
const char* const KindNames[] = {"voiced", "unvoiced", "waveform", "rules"};
// Indexed by format number and bounded by snv::PcmFormatCount: the two must agree in length and
// order, or the lookups read past the array.
const char* const FormatNames[] = {"linear16", "unsigned8", "alaw", "mulaw", "ima-adpcm", "log8"};

bool IsDigits(const std::string& text, size_t from) {
  // No digits at all is a failure, which keeps a lone '@' from passing as a position.
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Spellings that the source's own words would shadow.
bool SpellingStands(const std::string& spelling) {
  if (spelling.empty() || spelling == "#" || spelling == "_") return false;
  if (spelling.find_first_of(" \"/") != std::string::npos) return false;
  if (spelling[0] == '@' && IsDigits(spelling, 1)) return false;
  return spelling.rfind("0x", 0) != 0;
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  // The width comes from digits: code 7 with two digits gives 0x07, the four-character form
  // ParsePhoneWord looks for.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// A phone, or a context position written @N.
std::string PhoneOrPosition(uint8_t field, bool isPosition) {
  return isPosition ? "@" + std::to_string(field) : PhoneWord(field);
}

std::optional<uint32_t> ParsePhoneOrPosition(const std::string& word, bool& isPosition) {
  // Set even when the number then fails: @300 is refused as a position out of range, not tried
  // again as a phone.
  isPosition = word.size() > 1 && word[0] == '@' && IsDigits(word, 1);
  if (isPosition) {
    std::optional<int64_t> position = ParseNumber(word.substr(1), 0, 255);
    return position ? std::optional<uint32_t>(static_cast<uint32_t>(*position)) : std::nullopt;
  }
  std::optional<uint8_t> phone = ParsePhoneWord(word);
  return phone ? std::optional<uint32_t>(*phone) : std::nullopt;
}

}  // namespace

std::optional<int64_t> ParseNumber(const std::string& word, int64_t low, int64_t high) {
  if (word.empty()) return std::nullopt;
  try {
    size_t used = 0;
    // Base 0 lets the prefix choose the radix, so 0x1F gives 31. stoll stops quietly at the first
    // character it can't use, hence the check of used against the whole length; it throws on text
    // without a number and on overflow.
    long long value = std::stoll(word, &used, 0);
    if (used != word.size() || value < low || value > high) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string PhoneWord(uint8_t code) {
  std::string spelling = snv::SampaOf(code);
  return SpellingStands(spelling) ? spelling : Hex(code, 2);
}

std::optional<uint8_t> ParsePhoneWord(const std::string& word) {
  if (word.size() == 4 && word.rfind("0x", 0) == 0) {
    std::optional<int64_t> code = ParseNumber(word, 0, 255);
    if (code) return static_cast<uint8_t>(*code);
  }
  for (int code = 0; code < 256; ++code) {
    const char* spelling = snv::SampaOf(static_cast<uint8_t>(code));
    // SpellingStands is asked here too, so a spelling that PhoneWord would not write is not
    // accepted either; such a code is reached by its 0xHH form.
    if (*spelling != '\0' && word == spelling && SpellingStands(spelling)) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

std::string KindWord(uint16_t kind) { return kind < 4 ? KindNames[kind] : std::to_string(kind); }

std::optional<uint16_t> ParseKindWord(const std::string& word) {
  for (uint16_t kind = 0; kind < 4; ++kind)
    if (word == KindNames[kind]) return kind;
  // Starting at 4 refuses a plain 0 to 3, so a named kind can be written by its name only.
  std::optional<int64_t> number = ParseNumber(word, 4, 0xFFFF);
  return number ? std::optional<uint16_t>(static_cast<uint16_t>(*number)) : std::nullopt;
}

std::string FormatWord(uint16_t format) {
  return format < snv::PcmFormatCount ? FormatNames[format] : std::to_string(format);
}

std::optional<uint16_t> ParseFormatWord(const std::string& word) {
  for (uint16_t format = 0; format < snv::PcmFormatCount; ++format)
    if (word == FormatNames[format]) return format;
  std::optional<int64_t> number = ParseNumber(word, snv::PcmFormatCount, 0xFFFF);
  return number ? std::optional<uint16_t>(static_cast<uint16_t>(*number)) : std::nullopt;
}

std::string RuleWordText(uint32_t word) {
  namespace rw = snv::rule_word;
  // The widen forms are compared as whole words. With one more bit set the word must fall through
  // to the raw form, because 'widen' has no place to show that bit.
  if (word == rw::Control) return "widen right";
  if (word == (rw::Control | rw::WidenLeft)) return "widen left";
  if ((word & (rw::Control | rw::UnusedBits)) != 0) return "word " + Hex(word, 8);
  return "use " + std::to_string(rw::UnitClass(word)) + " " +
         PhoneOrPosition(rw::Left(word), (word & rw::LeftIsPosition) != 0) + " " +
         PhoneOrPosition(rw::Right(word), (word & rw::RightIsPosition) != 0) + " on " +
         std::to_string(rw::Target(word)) + " weight " + std::to_string(rw::WeightSteps(word) * 5);
}

std::optional<uint32_t> ParseRuleWord(const std::vector<std::string>& words, std::string& error) {
  namespace rw = snv::rule_word;
  if (words.size() == 2 && words[0] == "widen") {
    if (words[1] == "right") return rw::Control;
    if (words[1] == "left") return rw::Control | rw::WidenLeft;
    error = "widen right or widen left";
    return std::nullopt;
  }
  if (words.size() == 2 && words[0] == "word") {
    std::optional<int64_t> value = ParseNumber(words[1], 0, 0xFFFFFFFF);
    if (!value) error = "word takes a 32-bit number";
    return value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt;
  }
  if (words.size() != 8 || words[0] != "use" || words[4] != "on" || words[6] != "weight") {
    error = "a rule is 'use CLASS LEFT RIGHT on POSITION weight PERCENT', 'widen right', 'widen left' or 'word N'";
    return std::nullopt;
  }
  // Every field is parsed before one is judged; the chain below then reports the first bad one in
  // line order.
  std::optional<int64_t> unitClass = ParseNumber(words[1], 0, 1);
  bool leftIsPosition = false, rightIsPosition = false;
  std::optional<uint32_t> left = ParsePhoneOrPosition(words[2], leftIsPosition);
  std::optional<uint32_t> right = ParsePhoneOrPosition(words[3], rightIsPosition);
  std::optional<int64_t> target = ParseNumber(words[5], 0, 3);
  // The word holds the weight in steps of 5 percent, so 35 is stored as 7 and the limit of 155 as
  // 31.
  std::optional<int64_t> weight = ParseNumber(words[7], 0, 155);
  if (!unitClass) error = "the unit class is 0 or 1";
  else if (!left) error = "'" + words[2] + "' is neither a phone nor a context position @0-@255";
  else if (!right) error = "'" + words[3] + "' is neither a phone nor a context position @0-@255";
  else if (!target) error = "the target is a context position 0-3";
  else if (!weight || *weight % 5 != 0) error = "the weight is a percentage 0-155 in steps of 5";
  // An empty error stands for success here, so the caller must pass error in empty.
  if (!error.empty()) return std::nullopt;
  // Left fills bits 0-7 and right bits 8-15: @1 and @2 give 0x0201 plus both position flags, which
  // alone tell position 1 from phone code 1.
  return *left | *right << 8 | (leftIsPosition ? rw::LeftIsPosition : 0) | (rightIsPosition ? rw::RightIsPosition : 0) |
         static_cast<uint32_t>(*target) << rw::TargetShift | static_cast<uint32_t>(*weight / 5) << rw::WeightShift |
         static_cast<uint32_t>(*unitClass) << rw::ClassShift;
}

}  // namespace snvfont
