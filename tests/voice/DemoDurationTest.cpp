/*
 * Judges the font's duration model on sentences kept out of its training and bounds the size of
 * its tree. The same sentences are timed with the full model and with its phone means alone, so
 * the limits are partly relative to that baseline.
 */
#include <gtest/gtest.h>

#include "tests/voice/BuiltVoice.h"
#include "voices/german/sound/DurationFigures.h"
#include "voices/german/sound/DurationTraining.h"

namespace german {
namespace {

std::vector<SpokenSentence> HeldOut() {
  std::vector<SpokenSentence> held;
  for (const SpokenSentence& sentence : test::TimedSentences())
    if (IsHeldOut(sentence)) held.push_back(sentence);
  return held;
}

// The font's duration model against the source's timings of sentences it
// was not trained on, and against the phone means alone.
TEST(DemoDurations, TimeSentencesItWasNotTrainedOnNearTheSource) {
  auto model = test::LoadDurations();
  auto means = PhoneMeansOf(*model);
  const std::vector<SpokenSentence> held = HeldOut();
  // With fewer sentences the figures below would say little.
  ASSERT_GE(held.size(), 10u);
  const DurationFigures figures = MeasureDurations(*model, held, test::Features());
  const DurationFigures baseline = MeasureDurations(*means, held, test::Features());
  std::printf("held out, %zu sentences: %s\nthe phone means alone:    %s\n", held.size(), figures.Text().c_str(),
              baseline.Text().c_str());
  // The error must be over 10 % lower: against a baseline of 20 ms it has to stay under 18 ms.
  EXPECT_LT(figures.phoneRmseMs, 0.9 * baseline.phoneRmseMs) << "the tree explains what the means do not";
  EXPECT_GT(figures.correlation, 0.8);
  EXPECT_LT(figures.pauseRmseMs, baseline.pauseRmseMs);
  EXPECT_NEAR(figures.spokenMs / figures.sourceMs, 1.0, 0.05) << "the source's speech rate";
}

TEST(DemoDurations, TheTreeIsSmall) {
  auto model = test::LoadDurations();
  size_t leaves = 0;
  // Nodes of kind 7 are counted as the leaves.
  for (const snv::DurationNode& node : model->Tree()) leaves += snv::duration_node::Kind(node) == 7 ? 1 : 0;
  EXPECT_LE(leaves, 40u);
  EXPECT_GE(leaves, 8u);
}

}  // namespace
}  // namespace german
