#include <gtest/gtest.h>

#include <algorithm>

#include "engine/framework/Phonemes.h"
#include "tests/voice/BuiltVoice.h"
#include "tests/voice/SourceSpeech.h"
#include "tests/voice/UnitSpeech.h"
#include "tests/voice/VoiceProsody.h"

namespace german {
namespace {

// A click at a join is a sample step steeper than any the speech makes
// within 10 ms of it, by half again, or a burst above 4 kHz in the 2 ms
// around it, 6 dB above the loudest such band in the 20 ms around it (and
// above the floor 50 dB below the speech's level, where silence meets
// silence).
constexpr double StepFactor = 1.5;
constexpr double BurstDb = 6;
constexpr double FloorBelowSpeechDb = 50;

std::string EntryText(const snv::MicrosegmentEntry& e) {
  return std::to_string(e.unitClass) + " " + snv::SampaOf(static_cast<uint8_t>(e.left)) + "-" +
         snv::SampaOf(static_cast<uint8_t>(e.right));
}

// Every join of the voice's units over the sentences of the test text, at
// the durations of the voice's own model and the recorded pitch.
TEST(UnitJoins, NoJoinMakesAClick) {
  test::VoiceProsody prosody;
  size_t joins = 0, sentences = 0;
  double steepest = 0, loudest = -120;
  for (size_t i = 0; i < test::TestSentences().size(); i += 4) {
    const std::optional<test::SourceSentence> said = test::SayWithSource(test::TestSentences()[i]);
    if (!said) continue;
    ++sentences;
    const snv::FeatureModel& model = prosody.Run(said->sentence, {});
    const test::UnitSpeech speech = test::RenderEntries(prosody.Pool(), model, 1900);
    std::vector<const snv::MicrosegmentEntry*> entries;
    for (int s = 1; s + 1 < model.SegmentCount(); ++s)
      for (uint32_t e = 0; e < model.Segment(s).entryCount; ++e) entries.push_back(&model.Segment(s).entries[e]);
    const double floor = test::SpeechLevelDb(speech.signal) - FloorBelowSpeechDb;
    const std::vector<test::JoinMeasure> measures = test::MeasureJoins(speech.signal, speech.joins);
    for (size_t j = 0; j < measures.size(); ++j) {
      const test::JoinMeasure& m = measures[j];
      ++joins;
      const double step = m.largestStepAround > 0 ? double(m.step) / m.largestStepAround : m.step > 0 ? 99 : 0;
      const double burst = m.highBandDb - std::max(m.highestHighBandAroundDb, floor);
      steepest = std::max(steepest, step);
      loudest = std::max(loudest, burst);
      const std::string where = EntryText(*entries[j]) + " | " + EntryText(*entries[j + 1]) + " in \"" + said->text + "\"";
      EXPECT_LE(step, StepFactor) << where << ": a step of " << m.step << " against " << m.largestStepAround;
      EXPECT_LE(burst, BurstDb) << where << ": a burst " << burst << " dB above its surroundings";
    }
  }
  EXPECT_GE(sentences, 40u);
  std::printf("%zu joins in %zu sentences: the steepest step %.2f of the steepest around it, the loudest burst %.1f dB "
              "above its surroundings\n",
              joins, sentences, steepest, loudest);
}

}  // namespace
}  // namespace german
