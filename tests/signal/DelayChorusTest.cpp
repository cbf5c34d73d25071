#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/signal/effects/ChorusEffect.h"
#include "engine/signal/effects/DelayEffect.h"
#include "tests/signal/EffectTestSupport.h"

// The delay and the chorus against samples worked out by hand and against
// small models of their specified arithmetic that index the past by time
// instead of running through ring buffers.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::Channel;
using effecttest::EffectAt;
using effecttest::Impulse;
using effecttest::Interleave;
using effecttest::Samples;
using effecttest::Sine;
using effecttest::Through;

int32_t Past(const std::vector<int32_t>& history, size_t t, size_t n) { return t >= n ? history[t - n] : 0; }
int32_t Q13(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 13); }

// The delay of d > 0 frames: the line holds x + feedback × (the line d
// frames ago); the output is x + level × (the line d frames ago).
Samples DelayModel(const Samples& x, size_t d, int32_t level, int32_t feedback) {
  std::vector<int32_t> line(x.size());
  Samples y(x.size());
  for (size_t t = 0; t < x.size(); ++t) {
    int32_t back = Past(line, t, d);
    line[t] = x[t] + Q13(back, feedback);
    y[t] = x[t] + Q13(back, level);
  }
  return y;
}

TEST(Delay, EchoesAndFeedbackFollowTheModel) {
  // 10 ms at 10000 Hz: 100 frames; level trunc(0.5 × 8192), feedback
  // trunc(0.6 × 8192).
  auto manager = Chain("DL=1:10,0.5,0.6;", 10000);
  Samples x = Sine(1500, 230, 10000, 9000);
  for (size_t i = 300; i < 1500; ++i) x[i] = 0;
  EXPECT_EQ(Through(*manager, x), DelayModel(x, 100, 4096, 4915));
}

TEST(Delay, ASecondAt22050HzIsHeldCompletely) {
  auto manager = Chain("DL=1:1000,1,0;", 22050);
  EXPECT_EQ(EffectAt<DelayEffect>(*manager).DelaySamples(), 22050u);
  EXPECT_EQ(EffectAt<DelayEffect>(*manager).Slots(), 22051u);
  Samples y = Through(*manager, Impulse(22060, 1000));
  EXPECT_EQ(y[0], 1000);
  EXPECT_EQ(y[22049], 0);
  EXPECT_EQ(y[22050], 1000);
  EXPECT_EQ(y[22051], 0);
  EXPECT_EQ(effecttest::Peak(y, 1, 22050), 0);
}

TEST(Delay, NoDelayMixesTheSampleJustWritten) {
  // y = x + level × (x + feedback × 0) for the first frames.
  auto manager = Chain("DL=1:0,0.5,0.5;", 22050);
  EXPECT_EQ(Through(*manager, {1000, 2000, -400}), (Samples{1500, 3000, -600}));
}

TEST(Delay, StereoChannelsHaveLinesOfTheirOwn) {
  auto manager = Chain("DL=1:10,1,0;", 10000, 2);
  Samples y = Through(*manager, Interleave(Impulse(120, 1000), Impulse(120, -500, 5)));
  EXPECT_EQ(Channel(y, 0), DelayModel(Impulse(120, 1000), 100, 8192, 0));
  EXPECT_EQ(Channel(y, 1), DelayModel(Impulse(120, -500, 5), 100, 8192, 0));
}

TEST(Chorus, MixAndFeedbackZeroOutputItsInput) {
  auto manager = Chain("CH=1:10,5,2,0,0;", 22050, 2);
  Samples x = Interleave(Sine(3000, 440, 22050, 12000), Sine(3000, 700, 22050, -9000));
  EXPECT_EQ(Through(*manager, x), x);
}

TEST(Chorus, AFixedDelayGivesTheDryAndTheDelayedHalf) {
  // 20 ms at 22050 Hz is 441 samples (Q13 3612672, no fraction); the line is
  // read k + 1 = 442 frames back. Mix 1, feedback 0: y = wet / 2.
  auto manager = Chain("CH=1:20,0,1,1,0;", 22050);
  Samples y = Through(*manager, Impulse(500, 8000));
  EXPECT_EQ(y, [] {
    Samples expected(500, 0);
    expected[0] = 4000;
    expected[442] = 4000;
    return expected;
  }());
}

TEST(Chorus, AFractionOfASampleInterpolatesBetweenNeighbours) {
  // 10.0625 ms at 10000 Hz: 100.625 samples, k = 100 and frac = 5120.
  auto manager = Chain("CH=1:10.0625,0,1,1,0;", 10000);
  Samples y = Through(*manager, Impulse(110, 8000));
  // Frame 101: near 8000, far 0: 8000 - 5120 × 8000 / 8192 = 3000, halved.
  // Frame 102: near 0, far 8000: 5000, halved.
  EXPECT_EQ(y[101], 1500);
  EXPECT_EQ(y[102], 2500);
  EXPECT_EQ(effecttest::Peak(y, 1, 101), 0);
  EXPECT_EQ(effecttest::Peak(y, 103, 110), 0);
}

// The chorus with its oscillator, channel by channel: the sweep of frame t
// is entry t mod P of a sine (left) or cosine (right) period.
Samples ChorusModel(const Samples& x, bool right, double ms, double depthMs, float frequency, double mix,
                    double feedback, uint32_t rate) {
  auto delay = static_cast<int64_t>(ms * rate * 8.192);
  auto depth = static_cast<float>(depthMs * rate * 0.001);
  auto period = static_cast<size_t>(rate / static_cast<double>(frequency));
  auto m = static_cast<int64_t>(mix * 8192);
  auto f = static_cast<int64_t>(feedback * 8192);
  std::vector<int32_t> line(x.size());
  Samples y(x.size());
  for (size_t t = 0; t < x.size(); ++t) {
    double phase = 6.2831853 * frequency * static_cast<double>(t % period) / rate;
    double wave = right ? std::cos(phase) : std::sin(phase);
    int64_t sweep = static_cast<int64_t>((wave + 1) * depth * 0.5 * 8192);
    int64_t at = sweep + delay;
    size_t k = static_cast<size_t>(at >> 13);
    int64_t frac = at & 8191;
    int64_t nearer = Past(line, t, k + 1);
    int64_t farther = Past(line, t, k + 2);
    int64_t interpolated = nearer + ((frac * (farther - nearer)) >> 13);
    int64_t wet = x[t] + ((interpolated * m) >> 13);
    line[t] = static_cast<int32_t>(x[t] + ((f * wet) >> 13));
    y[t] = static_cast<int32_t>((wet * 8192) / (m + f + 8192));
  }
  return y;
}

TEST(Chorus, TheSweptDelayFollowsTheModelOnBothChannels) {
  const uint32_t rate = 8000;
  auto manager = Chain("CH=1:7,4,5,0.7,0.4;", rate, 2);
  Samples left = Sine(4000, 300, rate, 9000);
  Samples right = Sine(4000, 510, rate, 7000);
  Samples y = Through(*manager, Interleave(left, right));
  EXPECT_EQ(Channel(y, 0), ChorusModel(left, false, 7, 4, 5.0f, 0.7, 0.4, rate));
  EXPECT_EQ(Channel(y, 1), ChorusModel(right, true, 7, 4, 5.0f, 0.7, 0.4, rate));
}

TEST(Chorus, TheLineIsEightyMillisecondsAndADistanceBeyondItReadsItsFarEnd) {
  auto manager = Chain("CH=1:80,80,1,1,0;", 10000);
  EXPECT_EQ(EffectAt<ChorusEffect>(*manager).LineLength(), 800u);
  // Every sweep reaches past the line: the read is held at k = 798 with
  // the largest fraction, between the slots 799 and 800 frames back (the
  // sanitizer build checks that nothing beyond the line is touched).
  Samples y = Through(*manager, Impulse(1700, 8000));
  EXPECT_EQ(y[0], 4000);
  // 8000 - 8191 × 8000 / 8192, then 8191 × 8000 / 8192 = 7999, halved.
  EXPECT_EQ(y[799], 0);
  EXPECT_EQ(y[800], 3999);
  EXPECT_EQ(effecttest::Peak(y, 1, 799), 0);
  EXPECT_EQ(effecttest::Peak(y, 801, 1700), 0);
}

}  // namespace
}  // namespace snv
