/*
 * Converts tone labels to packed 16-bit codes and back. Reading goes from the last character to
 * the first: each character is classified, a state table picks the field it fills, and its value
 * is ORed in at that field's shift. Writing needs no table; it tests the fields and emits them
 * from leading to trailing. Both directions share the same shifts.
 */
#include "engine/framework/ToneCode.h"

namespace snv {

namespace {

// The order must match the shifts in ShiftOf, which the enumerators index.
enum class Field { TrailingTone, TrailingPrefix, TrailingConnector, MainMarker, MainTone, MainPrefix,
                   LeadingConnector, LeadingTone, LeadingPrefix };

constexpr int ShiftOf(Field f) {
  constexpr int shifts[] = {0, 2, 4, 5, 7, 9, 11, 12, 14};
  return shifts[static_cast<int>(f)];
}

// The order is the column order of the table in Transition.
enum class CharClass { Tone, Prefix, Connector, Marker, Other };

CharClass ClassOf(char c) {
  switch (c) {
    case 'H': case 'L': return CharClass::Tone;
    case '!': case '^': return CharClass::Prefix;
    case '+': case '-': return CharClass::Connector;
    case '*': case '%': return CharClass::Marker;
    default: return CharClass::Other;
  }
}

// Values repeat between classes because the field tells them apart: 1 is "H" in a tone field and
// "*" in the marker field.
int ValueOf(char c) {
  switch (c) {
    case 'H': case '!': case '-': case '*': return 1;
    case 'L': case '^': case '%': return 2;
    default: return 0;  // '+'
  }
}

struct Step {
  bool ok;
  bool skip;
  Field field;
  int nextState;
};

constexpr Step Fail{false, false, Field::TrailingTone, 0};
// Accepts the character without storing it; the reader stays in its state.
constexpr Step Skip{true, true, Field::TrailingTone, 0};
constexpr Step Take(Field f, int next) { return Step{true, false, f, next}; }

// The state table, one row per state, one column per character class.
Step Transition(int state, CharClass cls) {
  const int column = static_cast<int>(cls);
  // State 0 has taken nothing; 1 to 3 follow the trailing tone, prefix and connector; 4 to 6 the
  // main marker, tone and prefix; 7 to 9 the leading connector, tone and prefix. Transitions lead
  // only to higher states, so no field is written twice.
  static const Step table[10][5] = {
      {Take(Field::TrailingTone, 1), Skip, Take(Field::LeadingConnector, 7), Take(Field::MainMarker, 4), Skip},
      {Fail, Take(Field::TrailingPrefix, 2), Take(Field::TrailingConnector, 3), Fail, Fail},
      {Fail, Fail, Take(Field::TrailingConnector, 3), Fail, Fail},
      {Fail, Fail, Take(Field::LeadingConnector, 7), Take(Field::MainMarker, 4), Fail},
      {Take(Field::MainTone, 5), Take(Field::MainPrefix, 6), Take(Field::LeadingConnector, 7), Fail, Fail},
      {Fail, Take(Field::MainPrefix, 6), Take(Field::LeadingConnector, 7), Fail, Fail},
      {Fail, Fail, Take(Field::LeadingConnector, 7), Fail, Fail},
      {Take(Field::LeadingTone, 8), Fail, Fail, Fail, Fail},
      {Fail, Take(Field::LeadingPrefix, 9), Fail, Fail, Fail},
      {Fail, Fail, Fail, Fail, Fail},
  };
  return table[state][column];
}

const char* PrefixText(int v) { return v == 1 ? "!" : v == 2 ? "^" : "?"; }
const char* ToneText(int v) { return v == 1 ? "H" : v == 2 ? "L" : "?"; }
const char* MarkerText(int v) { return v == 1 ? "*" : v == 2 ? "%" : "?"; }
int Bits(ToneCode code, Field f, int width) { return (code >> ShiftOf(f)) & ((1 << width) - 1); }

}  // namespace

std::optional<ToneCode> ReadToneLabel(std::string_view label) {
  // The loop would not run for an empty label, and code 0 would come back as a valid result.
  if (label.empty()) return std::nullopt;
  unsigned code = 0;
  int state = 0;
  for (size_t i = label.size(); i-- > 0;) {
    char c = label[i];
    CharClass cls = ClassOf(c);
    Step step = Transition(state, cls);
    if (!step.ok) return std::nullopt;
    bool first = i == 0;
    // The state is still the one before this character, so a label whose only usable character is
    // its first is rejected, such as "%".
    if (first && state == 0) return std::nullopt;
    // Rejects "+H*", where no leading tone stands before the connector.
    if (first && cls == CharClass::Connector && (state == 5 || state == 6)) return std::nullopt;
    if (step.skip) continue;
    // "H*+L" adds 2 for "L", 0 for "+", 0x20 for "*" and 0x80 for "H", which makes 0xA2.
    code |= static_cast<unsigned>(ValueOf(c)) << ShiftOf(step.field);
    state = step.nextState;
  }
  return static_cast<ToneCode>(code);
}

std::string ToneCodeText(ToneCode code) {
  std::string text;
  int leadingTone = Bits(code, Field::LeadingTone, 2);
  // The tone decides whether the group is printed, since a connector bit of 0 means either "+" or
  // no connector.
  if (leadingTone != 0) {
    int prefix = Bits(code, Field::LeadingPrefix, 2);
    if (prefix != 0) text += PrefixText(prefix);
    text += ToneText(leadingTone);
    text += Bits(code, Field::LeadingConnector, 1) ? "-" : "+";
  }
  int mainTone = Bits(code, Field::MainTone, 2);
  int marker = Bits(code, Field::MainMarker, 2);
  if (mainTone != 0 || marker != 0) {
    int prefix = Bits(code, Field::MainPrefix, 2);
    if (prefix != 0) text += PrefixText(prefix);
    if (mainTone != 0) text += ToneText(mainTone);
    if (marker != 0) text += MarkerText(marker);
  }
  int trailingTone = Bits(code, Field::TrailingTone, 2);
  if (trailingTone != 0) {
    text += Bits(code, Field::TrailingConnector, 1) ? "-" : "+";
    int prefix = Bits(code, Field::TrailingPrefix, 2);
    if (prefix != 0) text += PrefixText(prefix);
    text += ToneText(trailingTone);
  }
  return text;
}

}  // namespace snv
