/*
 * Feeds a TailTracker single frames and checks its counters, answers and gain after each step.
 * EndFrame counts quiet frames and, once a fade runs, scales the samples it is given in place;
 * TailDone answers from that count and, when asked repeatedly while the effect sounds, starts the
 * fade. The order of calls therefore matters: a fade needs two refused questions first, and its
 * gain then falls with the frames, not with the questions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/TailTracker.h"

// How an effect with memory counts its silence, answers whether its tail is
// done, and fades a tail that goes on.

namespace snv {
namespace {

// Most tests use a rate of 1000, where one frame is a millisecond and the limits come out as round
// numbers.
TailTracker Tracker(uint32_t bits, uint32_t rate, TailTracker::Fade fade = TailTracker::Fade::HalfSecond) {
  TailTracker tail;
  tail.Configure(EffectFormat{bits, rate, 1}, fade);
  return tail;
}

struct QuietCase {
  const char* name;
  uint32_t bits;
  int32_t sample;  // centred, 8-bit too
  bool quiet;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }

class SilenceThresholdTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(SilenceThresholdTest, AFrameWithinTheThresholdCountsAsQuiet) {
  TailTracker tail = Tracker(GetParam().bits, 8000);
  // EndFrame takes its argument by reference and may change it, so it gets a copy that can be
  // compared with the original afterwards.
  int32_t sample = GetParam().sample;
  tail.EndFrame(sample);
  EXPECT_EQ(tail.QuietSamples(), GetParam().quiet ? 1u : 0u);
  EXPECT_EQ(sample, GetParam().sample) << "nothing is faded before a fade begins";
}

// The threshold itself still counts as quiet, for either sign: 100 for 16-bit samples and 10 for
// 8-bit ones.
INSTANTIATE_TEST_SUITE_P(Samples, SilenceThresholdTest,
                         ::testing::Values(QuietCase{"SixteenBitAtTheThreshold", 16, 100, true},
                                           QuietCase{"SixteenBitNegativeAtTheThreshold", 16, -100, true},
                                           QuietCase{"SixteenBitAbove", 16, 101, false},
                                           QuietCase{"EightBitAtTheThreshold", 8, -10, true},
                                           QuietCase{"EightBitAbove", 8, 11, false}),
                         [](const ::testing::TestParamInfo<QuietCase>& param) { return std::string(param.param.name); });

TEST(TailTrackerTest, OneLoudSampleOfAFrameStartsTheCountAgain) {
  TailTracker tail = Tracker(16, 8000);
  int32_t left = 0, right = 0;
  tail.EndFrame(left, right);
  tail.EndFrame(left, right);
  // Only the right sample is loud; a frame is quiet only if all its samples are, so the two quiet
  // frames counted before are lost.
  int32_t loud = 5000;
  tail.EndFrame(left, loud);
  EXPECT_EQ(tail.QuietSamples(), 0u);
}

TEST(TailTrackerTest, DoneOnlyAfterMoreThanAQuarterOfASecondOfQuiet) {
  TailTracker tail = Tracker(16, 1000);
  EXPECT_EQ(tail.QuietLimit(), 250u);
  for (int i = 0; i < 250; ++i) {
    int32_t zero = 0;
    tail.EndFrame(zero);
  }
  EXPECT_FALSE(tail.TailDone()) << "250 quiet frames are not more than 250";
  int32_t zero = 0;
  tail.EndFrame(zero);
  EXPECT_TRUE(tail.TailDone());
  // A positive answer leaves no open checks, even though the question after 250 frames was
  // refused, so that refusal cannot count towards a later fade.
  EXPECT_EQ(tail.TailChecks(), 0u);
  EXPECT_FALSE(tail.Fading());
}

TEST(TailTrackerTest, TheSecondQuestionWhileItSoundsStartsTheFade) {
  TailTracker tail = Tracker(16, 1000);
  EXPECT_FALSE(tail.TailDone());
  EXPECT_EQ(tail.TailChecks(), 1u);
  EXPECT_FALSE(tail.Fading());
  EXPECT_FALSE(tail.TailDone());
  EXPECT_TRUE(tail.Fading());
  EXPECT_EQ(tail.FadeGain(), 1.0f);
  // A third question does not start it again.
  int32_t sample = 10000;
  tail.EndFrame(sample);
  EXPECT_FALSE(tail.TailDone());
  // A restart would put the gain back to 1, so a value still below 1 after the third question
  // shows that the running fade went on.
  EXPECT_LT(tail.FadeGain(), 1.0f);
}

struct FadeCase {
  const char* name;
  TailTracker::Fade fade;
  uint32_t frames;  // until the gain is 0
};

void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.name; }

class FadeLengthTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeLengthTest, TheGainFallsToZeroInItsTime) {
  TailTracker tail = Tracker(16, 1000, GetParam().fade);
  tail.TailDone();
  tail.TailDone();
  uint32_t frames = 0;
  int32_t previous = 10000;
  for (;;) {
    // The sample is set anew for each frame because EndFrame overwrites it with the faded value;
    // reusing it would multiply the gains together and end the fade far too soon.
    int32_t sample = 10000;
    tail.EndFrame(sample);
    ++frames;
    ASSERT_LE(sample, previous);
    previous = sample;
    // The limit of 5000 frames ends the loop if the gain never reaches 0, and the count then fails
    // the check below.
    if (sample == 0 || frames > 5000) break;
  }
  // Steps of 2 / rate or 0.5 / rate; below 1 / rate the gain is 0. The
  // steps are 32-bit floats: a few frames either way.
  EXPECT_NEAR(frames, GetParam().frames, 3);
}

// At a rate of 1000 the steps are 0.002 and 0.0005 per frame, so a gain of 1 is used up after
// about 500 and 2000 frames.
INSTANTIATE_TEST_SUITE_P(Fades, FadeLengthTest,
                         ::testing::Values(FadeCase{"HalfASecond", TailTracker::Fade::HalfSecond, 500},
                                           FadeCase{"TwoSeconds", TailTracker::Fade::TwoSeconds, 2000}),
                         [](const ::testing::TestParamInfo<FadeCase>& param) { return std::string(param.param.name); });

TEST(TailTrackerTest, ClearingForgetsTheFadeButNotTheQuiet) {
  TailTracker tail = Tracker(16, 1000);
  int32_t zero = 0;
  tail.EndFrame(zero);
  tail.TailDone();
  tail.TailDone();
  tail.Clear();
  EXPECT_FALSE(tail.Fading());
  EXPECT_EQ(tail.TailChecks(), 0u);
  // The quiet frame from before Clear still counts towards the quarter of a second that TailDone
  // waits for.
  EXPECT_EQ(tail.QuietSamples(), 1u);
}

}  // namespace
}  // namespace snv
