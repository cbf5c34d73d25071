// The parser at the size of a real German lexicon: compiling a lexicon
// source of 400,000 morphs, and analysing and transcribing words (whole
// words and compounds of two and three parts) against a generated lexicon.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "tests/text/ParserFixture.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace snv::test {
namespace {

// Morphs of two or three syllables made from a small inventory, each with
// a pronunciation spelled the same way; deterministic.
struct GeneratedMorph {
  std::string letters;  // UTF-8, as the source has it
  std::string text;     // the engine's Windows-1252
  std::string sampa;
};

// Reads each counter value n as mixed-radix digits that pick the parts of the syllables, and goes
// on until count distinct spellings exist. Even n gives two syllables, odd n three.
std::vector<GeneratedMorph> GenerateMorphs(size_t count) {
  // Each spelling table runs parallel to its sound table, entry by entry, so a change to one needs
  // the same change in the other. The divisors below also depend on the sizes: 23 onsets, 10
  // vowels, 8 codas.
  static const char* onsets[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t", "w", "z",
                                 "br", "fl", "gr", "kl", "sp", "st", "tr", "sch"};
  static const char* onsetSampa[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "z", "t", "v", "(ts)",
                                     "br", "fl", "gr", "kl", "Sp", "St", "tr", "S"};
  static const char* vowels[] = {"a", "e", "i", "o", "u", "au", "ei", "\xC3\xA4", "\xC3\xB6", "\xC3\xBC"};
  static const char* vowelText[] = {"a", "e", "i", "o", "u", "au", "ei", "\xE4", "\xF6", "\xFC"};
  static const char* vowelSampa[] = {"a", "e:", "i:", "o:", "u:", "(au)", "(ai)", "E", "2:", "y:"};
  static const char* codas[] = {"", "n", "r", "s", "t", "l", "ch", "ng"};
  static const char* codaSampa[] = {"", "n", "6", "s", "t", "l", "x", "N"};
  std::vector<GeneratedMorph> morphs;
  std::unordered_set<std::string> seen;
  morphs.reserve(count);
  // n may run past count, because a repeated spelling adds nothing to morphs.
  for (size_t n = 0; morphs.size() < count; ++n) {
    size_t x = n;
    GeneratedMorph morph;
    const int syllables = 2 + static_cast<int>(n % 2);
    for (int s = 0; s < syllables; ++s) {
      // One syllable uses up 23 * 10 * 8 = 1840 combinations, which is what x is divided by next.
      // For n = 24 the first syllable has onset 1, vowel 1 and coda 0, \"de\"; x is then 0, so the
      // second is \"ba\", giving \"deba\" with the sounds 'de:ba.
      const size_t o = x % std::size(onsets), v = (x / 23) % std::size(vowels), c = (x / 230) % std::size(codas);
      x /= 1840;
      morph.letters += std::string(onsets[o]) + vowels[v] + codas[c];
      morph.text += std::string(onsets[o]) + vowelText[v] + codas[c];
      // Only the first syllable gets the stress mark.
      morph.sampa += std::string(s == 0 ? "'" : "") + onsetSampa[o] + vowelSampa[v] + codaSampa[c];
    }
    // Different digits can spell the same word: coda \"s\" before onset \"t\" looks like no coda
    // before \"st\". The first one found keeps its pronunciation and later ones are dropped.
    if (seen.insert(morph.letters).second) morphs.push_back(std::move(morph));
  }
  return morphs;
}

// Writes one line per morph from its UTF-8 letters. Every third morph has a different record, and
// every fifth carries a second entry with the same pronunciation, so morph 15 has both.
std::string LexiconSource(const std::vector<GeneratedMorph>& morphs) {
  std::string source = "record-size 4\n";
  source.reserve(morphs.size() * 48);
  for (size_t i = 0; i < morphs.size(); ++i) {
    const char* record = i % 3 == 0 ? "02010000" : "01010000";
    source += morphs[i].letters + " wfml  wfml " + record + " /" + morphs[i].sampa + "/";
    if (i % 5 == 0) source += "  w 03000000 /" + morphs[i].sampa + "/";
    source += "\n";
  }
  return source;
}

// The parser font of the tests with the generated lexicon in place of its own.
std::unique_ptr<Container> FontWithLexicon(const std::string& lexicon) {
  const std::string text = *snvfont::ReadWholeFile(FixturePath("parser-font.txt"));
  // 16 is the length of the search text with its newline, so start is the first character of the
  // old lexicon.
  const size_t start = text.find("  lexicon <<END\n") + 16;
  const size_t end = text.find("\nEND\n", start);
  snvfont::BuildInput input;
  // The tail begins at the newline before END, which keeps the terminator on a line of its own
  // whatever the new lexicon ends with.
  input.text = text.substr(0, start) + lexicon + text.substr(end);
  input.sourceName = "parser-font.txt";
  input.baseDirectory = SONVEL_FIXTURES;
  const std::vector<uint8_t> bytes = snvfont::BuildFontText(input);
  auto container = std::make_unique<Container>();
  container->LoadBytes(bytes.data(), bytes.size());
  return container;
}

// The source is generated before the loop, so only the compiler is timed; the item rate counts
// morphs.
void BM_CompileLexicon(benchmark::State& state) {
  const std::string source = LexiconSource(GenerateMorphs(static_cast<size_t>(state.range(0))));
  const snvfont::GroupCompiler* compiler = snvfont::FindGroupCompiler("lexicon");
  for (auto _ : state) benchmark::DoNotOptimize(compiler->compile(source));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["source MB"] = static_cast<double>(source.size()) / 1e6;
}
BENCHMARK(BM_CompileLexicon)->Arg(10000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A sentence of 20 words: whole words, two- and three-part compounds, and
// words the lexicon does not know.
void BM_ParserWords(benchmark::State& state) {
  const std::vector<GeneratedMorph> morphs = GenerateMorphs(static_cast<size_t>(state.range(0)));
  auto font = FontWithLexicon(LexiconSource(morphs));
  ParserChain chain;
  if (chain.Load(*font) != 1) state.SkipWithError("the generated font does not load");
  Sentence sentence;
  for (size_t i = 0; i < 20; ++i) {
    // The three multipliers are primes that do not divide the lexicon sizes used, so the picks
    // spread over the lexicon without repeating. With 1000 morphs, i = 1 takes morphs 919, 729 and
    // 709.
    const GeneratedMorph& a = morphs[(i * 7919) % morphs.size()];
    const GeneratedMorph& b = morphs[(i * 104729) % morphs.size()];
    const GeneratedMorph& c = morphs[(i * 1299709) % morphs.size()];
    switch (i % 4) {
      case 0: sentence.Word(a.text); break;
      case 1: sentence.Word(a.text + b.text); break;
      case 2: sentence.Word(a.text + b.text + c.text); break;
      // No generated syllable contains x or q, so this ending cannot be covered by a morph. Each
      // of the four cases makes five of the 20 words.
      default: sentence.Word(a.text + "xq"); break;
    }
  }
  // One untimed run counts the units holding phoneme items, so the report shows how much of the
  // sentence was really transcribed.
  size_t analysed = 0;
  for (const OutUnit& unit : chain.Run(sentence)) analysed += HoldsPhonemeItems(static_cast<uint32_t>(unit.data.size()));
  state.counters["analysed of 20"] = static_cast<double>(analysed);
  for (auto _ : state) {
    // Without this the received units would pile up from one iteration to the next.
    chain.sink.received.clear();
    benchmark::DoNotOptimize(chain.parser.Process(sentence.Data(), sentence.Length()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);
  state.SetLabel("words");
}
BENCHMARK(BM_ParserWords)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace snv::test
