/*
 * Converts packed pitch targets to their text form and back, and writes tone fields as text.
 * Parsing moves a cursor through the string from left to right and sets bits as each part is
 * recognized; any mismatch gives up the whole target. Both directions share the name tables, so a
 * change there alters what is written and what is accepted.
 */
#include "engine/prosody/ToneTarget.h"

#include <charconv>

#include "engine/framework/Microsegments.h"

namespace snv {

namespace {

// Indexed by kind, with the opening bracket included so that one match consumes both.
constexpr const char* KindTexts[] = {"", "H(", "L(", "%(", "^(", "!("};
constexpr const char* SymbolNames[] = {"", "min", "max", "start", "end", "prev"};
constexpr const char* AnchorNames[] = {"syllable(", "sonorant(", "rhyme(", "sonrhyme("};
constexpr int Symbolic = 6;

// Reads what the text starts with and moves past it.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  // Moves only on a full match, so callers can try one word after another at the same place.
  bool Take(std::string_view word) {
    if (text_.substr(0, word.size()) != word) return false;
    text_.remove_prefix(word.size());
    return true;
  }
  std::optional<int> Number() {
    int value = 0;
    // Accepts a minus sign but no plus sign or leading space, and works on a view without a
    // terminating zero.
    auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
    if (error != std::errc() || end == text_.data()) return std::nullopt;
    text_.remove_prefix(static_cast<size_t>(end - text_.data()));
    return value;
  }
  // A number that is a multiple of 5 up to 5 * maxSteps, as its steps.
  std::optional<int> Steps(int maxSteps) {
    std::optional<int> n = Number();
    // With maxSteps 31, 155 passes as 31 steps, while 160 and 7 are refused.
    if (!n || *n < 0 || *n % 5 != 0 || *n / 5 > maxSteps) return std::nullopt;
    return *n / 5;
  }
  bool AtEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
};

// The kind and value part ("H(20)," or "F(min),"); kind 0 when absent.
bool ParseKind(TextCursor& in, uint32_t& target) {
  for (int kind = 1; kind <= 5; ++kind) {
    if (!in.Take(KindTexts[kind])) continue;
    std::optional<int> value = in.Number();
    if (!value || *value < -512 || *value > 511 || !in.Take("),")) return false;
    // The mask stores negatives in 10 bits: -3 becomes 1021, which Value turns back into -3.
    target |= static_cast<uint32_t>(kind) << 28 | static_cast<uint32_t>(*value & 0x3FF) << 18;
    return true;
  }
  // A missing kind part is not an error: the target keeps kind 0 and the anchor is read next.
  if (!in.Take("F(")) return true;
  for (int symbol = 1; symbol <= 5; ++symbol) {
    if (in.Take(SymbolNames[symbol])) {
      target |= static_cast<uint32_t>(Symbolic) << 28 | static_cast<uint32_t>(symbol) << 18;
      return in.Take("),");
    }
  }
  return false;
}

}  // namespace

std::string tone_target::Text(uint32_t target) {
  std::string text;
  const int kind = Kind(target);
  if (kind >= 1 && kind <= 5) {
    text += KindTexts[kind] + std::to_string(Value(target)) + "),";
  } else if (kind == Symbolic) {
    const int value = Value(target);
    text += std::string("F(") + (value >= 1 && value <= 5 ? SymbolNames[value] : "") + "),";
  }
  text += AnchorNames[Anchor(target)] + std::to_string(PositionSteps(target) * 5) + "),";
  // Width comes before priority in the text, though priority has the higher bits.
  text += std::to_string(WidthSteps(target) * 5) + "," + std::to_string(PrioritySteps(target) * 5);
  return text;
}

std::optional<uint32_t> tone_target::Parse(std::string_view text) {
  TextCursor in(text);
  uint32_t target = 0;
  if (!ParseKind(in, target)) return std::nullopt;
  // The index of the matching name is the anchor code itself; 4 means none matched.
  int anchor = 0;
  while (anchor < 4 && !in.Take(AnchorNames[anchor])) ++anchor;
  if (anchor == 4) return std::nullopt;
  std::optional<int> position = in.Steps(0x1F);
  if (!position || !in.Take("),")) return std::nullopt;
  std::optional<int> width = in.Steps(0x3F);
  if (!width || !in.Take(",")) return std::nullopt;
  std::optional<int> priority = in.Steps(0x1F);
  // Anything left after the priority makes the text invalid.
  if (!priority || !in.AtEnd()) return std::nullopt;
  // "H(20),sonorant(50),0,100" gives kind 1, value 20, anchor 1, position 10 steps, priority 20
  // steps and width 0, together 0x10515500.
  return target | static_cast<uint32_t>(anchor) << 16 | static_cast<uint32_t>(*position) << 11 |
         static_cast<uint32_t>(*priority) << 6 | static_cast<uint32_t>(*width);
}

std::string tone_field::Text(uint16_t field) {
  const int kind = Kind(field);
  const int value = Value(field);
  // Kinds 4 and 5 give no text here, unlike in a target's text.
  if (kind >= 1 && kind <= 3) return KindTexts[kind] + std::to_string(value) + ")";
  if (kind == Symbolic && value >= 1 && value <= 5) return std::string("F(") + SymbolNames[value] + ")";
  return "";
}

}  // namespace snv
