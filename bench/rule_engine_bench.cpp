// The rule engine as the sentence tokenizer drives it: a longest match at
// every token start of a German sentence, over a rule set of the size and
// shape of a voice's tokenizer rules.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/RuleEngine.h"

namespace snv {
namespace {

struct BenchRule {
  uint8_t mask;
  const char* name;
  const char* pattern;
};

// Each half of the alphabet has its own bit, so a rule with a fixed start needs just one: 'z.B.'
// carries the NZ bit, 'Dr.' the AM bit.
constexpr uint8_t Lower = FirstCharLowerAM | FirstCharLowerNZ;
constexpr uint8_t Upper = FirstCharUpperAM | FirstCharUpperNZ;
constexpr uint8_t Letters = Lower | Upper | FirstCharGerman;

// Patterns refer to these rows by position: A0 is digit, A1 lower, A2 upper, A3 letter. A row
// inserted anywhere but at the end shifts the numbers after it and changes what those patterns
// mean.
const BenchRule atome[] = {
    {FirstCharDigit, "digit", "'0'..'9'"},
    {Lower | FirstCharGerman, "lower", "{'a'..'z'|'\xE4'|'\xF6'|'\xFC'|'\xDF'}"},
    {Upper | FirstCharGerman, "upper", "{'A'..'Z'|'\xC4'|'\xD6'|'\xDC'}"},
    {Letters, "letter", "{A1|A2}"},
    {FirstCharDigit, "one", "^'1' @'eins'"},
};

const BenchRule axiome1[] = {
    {Letters, "word", "A3(1..)"},
    {Letters, "hyphenated", "A3(1..) '-' A3(1..)"},
    {FirstCharDigit, "number", "A0(1..)"},
    {FirstCharDigit, "ordinal", "A0(1..2;1..31) '.'"},
    {FirstCharUpperAM | FirstCharUpperNZ, "roman", "% '.'"},
    {FirstCharLowerNZ, "zb", "'z.B.'"},
    {FirstCharLowerNZ, "usw", "'usw.'"},
    {FirstCharUpperAM, "dr", "'Dr.'"},
    {FirstCharUpperNZ, "str", "'Str.'"},
    {FirstCharOther, "punct", "{'.'|','|'!'|'?'|';'|':'}"},
    {FirstCharOther, "quote", "{'\"'|'('|')'}"},
    {FirstCharOther, "blank", "{' '|\\t|\\n|\\r}"},
};

const BenchRule axiome2[] = {
    {FirstCharDigit, "date", "A0(1..2;1..31) '.' [' '] A0(1..2;1..12) '.' [' '] A0(4)"},
    {FirstCharDigit, "thousands", "A0(1..3) <'.' A0(3)>(1..)"},
    {FirstCharDigit, "grouped", "<A0>(5..)#/3' '"},
    {FirstCharOther, "tag", "^'{' @'#' <{A2|A0|'='}>(1..) ^'}'"},
    {FirstCharOther, "percent", "'%'"},
    {Letters, "unit", "{'km'|'kg'|'cm'} ^'.' @' '"},
};

// The byte 0xFF ends the header and each rule, so no name or pattern may contain it.
void AddSection(std::string& text, const char* header, const BenchRule* rules, size_t n) {
  text += header;
  text += '\xFF';
  for (size_t i = 0; i < n; ++i) {
    text += static_cast<char>(rules[i].mask);
    text += rules[i].name;
    text += " = ";
    text += rules[i].pattern;
    text += '\xFF';
  }
}

std::string BenchRuleText() {
  std::string text;
  AddSection(text, "[Atome]", atome, std::size(atome));
  AddSection(text, "[Axiome_1]", axiome1, std::size(axiome1));
  AddSection(text, "[Axiome_2]", axiome2, std::size(axiome2));
  return text;
}

void BM_MatchLongestSentence(benchmark::State& state) {
  RuleEngine engine;
  std::string text = BenchRuleText();
  engine.Compile(text.data(), text.size());
  // The literal is split after \xDF because a hex escape takes every hex digit that follows it,
  // and the "e" would be read as part of the number.
  const std::string sentence =
      "Am 3. Oktober 1990 fuhr Dr. M\xFCller z.B. 120 km in die Stra\xDF" "e, usw. "
      "{PAU=200} Ludwig XIV. zahlte 1.250.000 Taler am 14.07.1789 f\xFCr 12345678 Br\xF6tchen! ";
  int64_t tokens = 0;
  for (auto _ : state) {
    size_t pos = 0;
    while (pos < sentence.size()) {
      const char* subject = sentence.c_str() + pos;
      // Axiome2 goes first because its rules span more: at "14.07.1789" date takes all 10 bytes,
      // where ordinal in Axiome1 would stop after "14.". At "1990" no Axiome2 rule fits, and
      // number takes the 4 digits.
      int n = engine.MatchLongest(subject, RuleSection::Axiome2, 65535);
      if (n == 0) n = engine.MatchLongest(subject, RuleSection::Axiome1, 65535);
      benchmark::DoNotOptimize(engine.Output().data());
      // Where neither section matches, one byte is skipped, or the loop would never end; the skip
      // counts as a token too.
      pos += static_cast<size_t>(n > 0 ? n : 1);
      ++tokens;
    }
  }
  // The token count already runs over all iterations, so unlike the bytes below it is not
  // multiplied by them.
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sentence.size()));
}
BENCHMARK(BM_MatchLongestSentence);

// TextFX's way: a cascade at every position of one long piece of text, so
// the cost per position must not grow with the length of the text.
void BM_MatchCascadeEveryPosition(benchmark::State& state) {
  RuleEngine engine;
  std::string text = BenchRuleText();
  engine.Compile(text.data(), text.size());
  std::string piece;
  while (piece.size() < static_cast<size_t>(state.range(0))) piece += "Dr. M\xFCller kam am 3. Mai 1990 z.B. mit 12345 Taler ";
  piece.resize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (size_t pos = 0; pos < piece.size(); ++pos) {
      // The subject is the whole rest of the piece, ended by the terminator of c_str(). Measuring
      // its length on each call would make a pass quadratic.
      benchmark::DoNotOptimize(engine.MatchCascade(piece.c_str() + pos, RuleSection::Axiome1));
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The second text is 64 times the first; bytes per second should stay about level between them.
BENCHMARK(BM_MatchCascadeEveryPosition)->Arg(1 << 10)->Arg(1 << 16);

}  // namespace
}  // namespace snv
