/*
 * Breaks effect definitions and settings texts into items, flags, labels and numbers. A definition
 * first goes through WorkingText; FindItemKey then uses ReadItems to locate one item by its key,
 * and ItemFields walks that item's fields from the key to the item's end. Settings texts skip
 * those steps: ReadSwitch and ReadLabelledValue search them directly for a token. Results are
 * mostly offsets or views into the caller's text, so they only make sense together with that same
 * text while it lives. Absent parts are reported as nullopt or a cleared `present`, and unreadable
 * numbers as 0.
 */
#include "engine/signal/effects/EffectText.h"

#include <charconv>
#include <cmath>

namespace snv::fx {

namespace {

constexpr size_t None = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first of `stops` at or after `from` and before `end`; `end` when none.
size_t FindFirst(std::string_view text, size_t from, size_t end, std::string_view stops) {
  // `end` must not exceed text.size(), since text[i] is not range-checked.
  for (size_t i = from; i < end; ++i)
    if (stops.find(text[i]) != None) return i;
  return end;
}

size_t SkipBlanks(std::string_view text, size_t from, size_t end) {
  while (from < end && IsBlank(text[from])) ++from;
  return from;
}

// The length of the decimal number at the start of `text` (no blanks), 0
// when there is none.
size_t NumberLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A sign or point alone is no number, but "5." and ".5" both are, because digits on either side
  // of the point count.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    // The exponent belongs to the number only if a digit follows; "2e+" has length 1 and leaves
    // "e+" unread.
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      i = e;
    }
  }
  return i;
}

}  // namespace

std::string WorkingText(std::string_view definition, std::vector<size_t>* rawOffsets) {
  std::string out;
  out.reserve(definition.size());
  if (rawOffsets != nullptr) rawOffsets->clear();
  // For "{A:EQ=1:3(x);}" the result is "EQ=1:3;" and the offsets are 3 to 8 and then 12.
  for (size_t i = 0; i < definition.size(); ++i) {
    char c = definition[i];
    if (c == '{' || c == '(') {
      size_t close = definition.find(c == '{' ? ':' : ')', i + 1);
      // An unclosed group name or comment drops the rest of the definition but keeps what was
      // copied before it.
      if (close == None) break;
      i = close;
      continue;
    }
    if (c == '}') continue;
    out += c;
    if (rawOffsets != nullptr) rawOffsets->push_back(i);
  }
  return out;
}

std::vector<EffectItem> ReadItems(std::string_view text) {
  std::vector<EffectItem> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == None) end = text.size();
    // An item with neither "=" nor ":" gets keyEnd == end, so its whole text is the key. "EQ=1:3;"
    // gives start 0, keyEnd 2, end 6.
    if (end > start) items.push_back({start, FindFirst(text, start, end, "=:"), end});
    start = end + 1;
  }
  return items;
}

std::optional<KeyPlace> FindItemKey(std::string_view text, std::string_view key) {
  // find() reports an empty key at offset 0, so without this test it would match the first item.
  if (key.empty()) return std::nullopt;
  for (const EffectItem& item : ReadItems(text)) {
    // The search stops at keyEnd, so the same letters in a value do not match. The key may follow
    // other characters, which is why the position can lie beyond item.start.
    size_t at = text.substr(item.start, item.keyEnd - item.start).find(key);
    if (at != None) return KeyPlace{item.start + at, item};
  }
  return std::nullopt;
}

double ReadNumber(std::string_view text) {
  size_t start = SkipBlanks(text, 0, text.size());
  std::string_view number = text.substr(start, NumberLength(text.substr(start)));
  if (number.empty()) return 0.0;
  bool negative = number[0] == '-';
  // from_chars accepts no leading "+", so the sign is taken off here and a minus is applied to the
  // result.
  if (number[0] == '+' || number[0] == '-') number.remove_prefix(1);
  double value = 0.0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

bool IsWholeNumber(std::string_view text) {
  size_t start = SkipBlanks(text, 0, text.size());
  size_t length = NumberLength(text.substr(start));
  if (length == 0) return false;
  return SkipBlanks(text, start + length, text.size()) == text.size();
}

ItemFields::ItemFields(std::string_view text, const KeyPlace& place)
    : text_(text), key_(place.position), end_(place.item.end), position_(place.position) {}

ItemFields::Flag ItemFields::ReadFlag() const {
  Flag flag;
  size_t at = FindFirst(text_, key_, end_, "=(:");
  // Without "=" the flag stays absent and keeps its default of enabled, as for "EQ:3".
  if (at == end_ || text_[at] != '=') return flag;
  flag.present = true;
  flag.start = at + 1;
  flag.end = FindFirst(text_, flag.start, end_, "(,:");
  // The first character alone decides, so an empty value counts as disabled.
  flag.enabled = flag.start < end_ && text_[flag.start] == '1';
  return flag;
}

// The next ":" or "," from `from`, passing over comments; end_ when none.
size_t ItemFields::FindSeparator(size_t from) const {
  for (size_t i = from; i < end_; ++i) {
    if (text_[i] == ':' || text_[i] == ',') return i;
    if (text_[i] == '(') {
      size_t close = FindFirst(text_, i + 1, end_, ")");
      // An unclosed comment swallows the rest of the item, so no further value is found.
      if (close == end_) return end_;
      i = close;
    }
  }
  return end_;
}

// Each call resumes at position_. For "EQ=1:3,$Q=4" the first call finds ":" at 4, reads 3 and
// stops at 6; the second finds "," there, takes "$Q=" as label and reads 4 from offset 10.
ItemFields::Value ItemFields::NextValue() {
  Value value;
  size_t separator = FindSeparator(position_);
  if (separator == end_) {
    // Staying at the end makes later calls report an absent value too.
    position_ = end_;
    return value;
  }
  value.present = true;
  size_t at = SkipBlanks(text_, separator + 1, end_);
  if (at < end_ && text_[at] == SettingsMark) {
    size_t equals = FindFirst(text_, at + 1, end_, "=,:(");
    // "$" starts a label only if "=" comes before the next separator or comment; otherwise the
    // value begins at the "$" and its number reads as 0.
    if (equals < end_ && text_[equals] == '=') {
      value.label = text_.substr(at, equals + 1 - at);
      at = equals + 1;
    }
  }
  value.start = at;
  value.end = FindFirst(text_, at, end_, "(,");
  value.number = ReadNumber(text_.substr(value.start, value.end - value.start));
  // This stops on the "," or "(" that ended the value, so the next search can use the one or pass
  // over the other.
  position_ = value.end;
  return value;
}

std::optional<bool> ReadSwitch(std::string_view text, std::string_view token) {
  size_t at = text.find(token);
  if (token.empty() || at == None) return std::nullopt;
  size_t after = at + token.size();
  // A token at the very end of the text yields false, not nullopt: the switch occurs but is not
  // on.
  return after < text.size() && text[after] == '1';
}

std::optional<double> ReadLabelledValue(std::string_view text, std::string_view label) {
  size_t at = text.find(label);
  if (label.empty() || at == None) return std::nullopt;
  size_t start = at + label.size();
  size_t end = text.find(';', start);
  if (end == None) end = text.size();
  return ReadNumber(text.substr(start, end - start));
}

}  // namespace snv::fx
