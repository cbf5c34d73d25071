// The feature model of a sentence of ten words as Phon2MSeg builds it
// (with two microsegment entries per phone, durations and syllables), and
// the tone program of the fixture voice run for every accent and boundary
// of it, with the finishing pass.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneModel.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Utterance.h"
#include "tools/snvfont/ToneProgramSource.h"

namespace snv {
namespace {

using prosodytest::Owned;
using prosodytest::Utterance;

// Times two stages of the prosody work separately on the same sentence. Build fills the feature
// model from the sentence's units and a duration model, and the first benchmark repeats just that.
// The second builds the model once, assembles the tone program, and then times the tone runs and
// the finishing pass. Both stages work on a FeatureModel that is kept across iterations, so each
// round has to reset what it uses.
constexpr ToneCode RisingAccent = 0x20A0, LowBoundary = 0x2840;

// "Der Zug nach München fährt heute um zwölf Uhr ab."
Utterance Sentence() {
  Utterance u;
  u.Word("d e^1 6").Word("*(ts) u^1 k").Accent().Tone(RisingAccent).Word("n a x");
  u.Word("*m Y n /C @ n").Accent().Tone(RisingAccent).AP().Word("*f E^1 6 t").Word("*h (oy) /t @");
  u.Word("U m").Word("*(ts) v 9 l f").Accent().Tone(RisingAccent).Word("*u^1 6").Word("*a p").IP().Tone(LowBoundary);
  return u;
}

// The accent entry first looks for a syllable whose field 2 is 1, from ~0 to ~1, and falls back to
// ~0; the boundary entry goes straight to ~1.
const char* const ToneSource = R"(
entry L+H* rising_accent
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

// Starts from a model that knows the vowels and gives codes 1 to 255 distinct base values, so code
// 10 gets 1400. Code 0 is left as it was.
Owned<CMSegDuration> DurationModel() {
  Owned<CMSegDuration> model = prosodytest::VowelModel({"e", "u", "a", "Y", "@", "E", "(oy)", "U", "9"});
  for (int code = 1; code < 256; ++code) {
    // The entry is read, changed and written back, so its other fields keep their values.
    DurationPhone p = model->Phone(static_cast<uint8_t>(code));
    p.base = 1000 + 40 * static_cast<uint32_t>(code);
    p.factor1 = 0x18000;
    model->SetPhone(static_cast<uint8_t>(code), p);
  }
  return model;
}

// The order matters: entries are added before the durations are run, the entries are then
// rescaled, and the syllable table comes last.
void Build(FeatureModel& model, const Stream& units, CMSegDuration& duration) {
  model.Build(units.Data(), units.Length(), &duration);
  for (int i = 0; i + 1 < model.SegmentCount(); ++i) {
    // Each pair of neighbours adds one entry to either side, so inner segments get two and the
    // first and last one each. Four segments have three joints and get six entries.
    model.AddEntry(i, 0, model.Phone(i + 1), model.Phone(i), 50, 1);
    model.AddEntry(i + 1, 1, model.Phone(i + 1), model.Phone(i), 50, 1);
  }
  model.MarkSentinels();
  duration.Run(model);
  model.RescaleEntryDurations();
  model.BuildSyllableTable();
}

void BM_FeatureModelOfASentence(benchmark::State& state) {
  Utterance u = Sentence();
  const Stream& units = u.Units();
  Owned<CMSegDuration> duration = DurationModel();
  FeatureModel model;
  for (auto _ : state) {
    Build(model, units, *duration);
    benchmark::DoNotOptimize(model.SyllableCount());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * model.SegmentCount());
}
BENCHMARK(BM_FeatureModelOfASentence);

void BM_ToneProgramOverASentence(benchmark::State& state) {
  Utterance u = Sentence();
  const Stream& units = u.Units();
  Owned<CMSegDuration> duration = DurationModel();
  FeatureModel model;
  Build(model, units, *duration);
  snvfont::ToneProgramBytes program = snvfont::AssembleToneProgram(ToneSource);
  Owned<CMSegToBi> tones = prosodytest::Make<CMSegToBi>();
  tones->SetProgram(program.jump, program.code);
  // The numbers are word positions in the sentence counted from 0: the accented words are 1, 3 and
  // 7, and the boundary is on word 9. They must follow any change to Sentence.
  const std::vector<std::pair<int32_t, ToneCode>> runs = {
      {1, RisingAccent}, {3, RisingAccent}, {7, RisingAccent}, {9, LowBoundary}};
  for (auto _ : state) {
    model.BuildSyllableTable();  // without the targets of the last round
    for (auto [unit, tone] : runs)
      if (model.PrepareToneRun(unit, tone) != 0) tones->Run(model);
    // Runs once per round, after the targets of the whole sentence have been set.
    tones->Finish(model);
    benchmark::DoNotOptimize(model.Segment(1).entries[0].tone1);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(runs.size()));
}
BENCHMARK(BM_ToneProgramOverASentence);

}  // namespace
}  // namespace snv
