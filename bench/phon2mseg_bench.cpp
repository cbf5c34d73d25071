// Phon2MSegBase on a sentence of ten words: the feature model, the pool's
// selection of two half diphones per phone pair, the duration model, the
// tone program for every accent and the boundary, the placement and the
// output units, with a pool that has a unit for every pair of the
// sentence's phones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/framework/Phonemes.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "tests/prosody/Utterance.h"
#include "tools/snvfont/FontText.h"

namespace snv {
namespace {

using prosodytest::Utterance;

// Builds a small voice as font text, loads it into the module and times the processing of one
// fixed sentence. VoiceText joins the pool, duration and tone sources, BuildFontText turns them
// into font bytes, and the container hands its first chunk to the module. This happens once,
// before the timing. The module's output goes to a sink that adds up its length. The phone lists
// drive both the pool and the duration source, so the two agree on which phones exist.
constexpr ToneCode RisingAccent = 0x20A0, LowBoundary = 0x2840;

// "Der Zug nach München fährt heute um zwölf Uhr ab."
Utterance Sentence() {
  Utterance u;
  // The accents fall on the second, fourth and eighth words, and the boundary on the last.
  u.Word("d e^1 6").Word("*(ts) u^1 k").Accent().Tone(RisingAccent).Word("n a x");
  u.Word("*m Y n /C @ n").Accent().Tone(RisingAccent).AP().Word("*f E^1 6 t").Word("*h (oy) /t @");
  u.Word("U m").Word("*(ts) v 9 l f").Accent().Tone(RisingAccent).Word("*u^1 6").Word("*a p").IP().Tone(LowBoundary);
  return u;
}

// Has to contain each phone used in the sentence, since both the unit pairs and the duration lines
// are made from it. The 24 entries give 576 ordered pairs and 1152 units.
const std::vector<std::string> Phones = {".", "d", "e", "6", "(ts)", "u", "k", "n", "a", "x", "m", "Y", "C",
                                         "@", "f", "E", "t", "h", "(oy)", "U", "v", "9", "l", "p"};
// Anything not listed here counts as a consonant, so even m, n and l get unvoiced units in the
// pool.
const std::vector<std::string> Vowels = {"e", "6", "u", "a", "Y", "@", "E", "(oy)", "U", "9"};

bool IsVowel(const std::string& phone) {
  for (const std::string& v : Vowels)
    if (v == phone) return true;
  return false;
}

// Units 2k and 2k + 1 are the halves of phone pair k.
std::string PoolSource() {
  std::string index0 = "index 0\n", index1 = "index 1\n", units;
  int pair = 0;
  for (const std::string& left : Phones)
    for (const std::string& right : Phones) {
      index0 += left + " " + right + " " + std::to_string(2 * pair) + "\n";
      index1 += left + " " + right + " " + std::to_string(2 * pair + 1) + "\n";
      // The even unit takes its voicing from the left phone, the odd one from the right. For \"d
      // e\", entries 1 and 2, the pair is 1 * 24 + 2 = 26: unit 52 is unvoiced and unit 53 voiced.
      const char* kind = IsVowel(left) ? "voiced" : "unvoiced";
      units += "unit " + std::to_string(2 * pair) + " " + kind + "\n";
      units += "unit " + std::to_string(2 * pair + 1) + " " + (IsVowel(right) ? "voiced" : "unvoiced") + "\n";
      ++pair;
    }
  return "uuid {A5000040-0000-0000-0000-000000000001}\nname \"Benchmark\"\n" + index0 + index1 +
         "default rules\n  use 0 @1 @2 on 1 weight 50\n  use 1 @1 @2 on 2 weight 50\n" + units;
}

// Gives one line per phone, then a tree asked in order: \".\" gets leaf 0, a phone in a stressed
// syllable 256, an unstressed vowel 0 and an unstressed consonant -256.
std::string DurationSource() {
  std::string source;
  for (const std::string& phone : Phones)
    source += "phone " + phone + (IsVowel(phone) ? " vowel 14400 3200 1.5 2\n" : " 0 9600 1600\n");
  return source +
         "tree\nif seg(0).phone == .\n  leaf 0\nelse\n  if seg(0).syl:stress == 1\n    leaf 256\n  else\n"
         "    if phone(0).vowel == 1\n      leaf 0\n    else\n      leaf -256\n";
}

// The stressed routine steps r0 from ~0 up to ~1 and stops where field 2 equals 1; if none
// matches, it goes back to ~0. The accent then sets its two targets at that place, while the
// boundary uses ~1 without a search.
const char* const ToneSource = R"(entry L+H* rising_accent
entry L-% falling_boundary
stressed:
  move   r0,~0
next_syllable:
  cmp    (r0).2,#1
  jump   z,found
  add    r0,#1
  cmp    r0,~1
  jump   le,next_syllable
  move   r0,~0
found:
  end
rising_accent:
  call   stressed
  target (r0).0,L(-20),sonorant(0),0,80
  target (r0).0,H(40),sonorant(60),0,155
  end
falling_boundary:
  target (~1).0,L(-60),syllable(100),0,155
  end
)";

// The embedded sources must end in a newline, because their terminators POOL and END have to stand
// on lines of their own. The duration and tone chunks are nested in the pool's braces.
std::string VoiceText() {
  return "header {\n  magic normal\n  type \"SNV4\"\n  version \"0100\"\n  time \"202612181130\"\n}\n"
         "MSEG pool <<POOL\n" +
         PoolSource() + "POOL\n{\nDURA {\n  UUID guid {D0000040-0000-0000-0000-000000000001}\n  duration <<END\n" +
         DurationSource() + "END\n}\nTOBI {\n  UUID guid {D0000040-0000-0000-0000-000000000002}\n  tones <<END\n" +
         ToneSource + "END\n}\n}\n";
}

// Ends the chain: it keeps no output, only a running byte total across iterations, and answers 1,
// the value the benchmark checks for as success.
class Sink : public Base {
 public:
  using Base::Base;
  int Process(const uint8_t*, uint32_t length) override {
    bytes += length;
    return 1;
  }
  int Activate(const Uuid&) override { return 1; }
  size_t bytes = 0;
};

void BM_Phon2MSegProcessOfASentence(benchmark::State& state) {
  Phon2MSegBase module(nullptr);
  Sink sink(&module);
  const std::vector<uint8_t> font = snvfont::BuildFontText({VoiceText(), "benchmark voice", ".", std::nullopt});
  Container container;
  container.LoadBytes(font.data(), font.size());
  if (module.LoadChunk(container.Root().Child(0)) != 1) state.SkipWithError("the pool does not load");
  Utterance u = Sentence();
  const Stream& units = u.Units();
  for (auto _ : state) {
    if (module.Process(units.Data(), units.Length()) != 1) state.SkipWithError("Process failed");
    benchmark::DoNotOptimize(sink.bytes);
  }
  // Read after the loop, when the module holds the features of the processed sentence; the rate is
  // in segments per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * module.Features().SegmentCount());
}
BENCHMARK(BM_Phon2MSegProcessOfASentence);

}  // namespace
}  // namespace snv
