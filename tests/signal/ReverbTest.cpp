#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/signal/effects/ReverbEffect.h"
#include "tests/signal/EffectTestSupport.h"

// The plate reverberation: its lengths at 44100 Hz as published, the first
// taps of its impulse response worked out by hand, and the whole response
// against a model that writes the network as signals indexed by time.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::Channel;
using effecttest::EffectAt;
using effecttest::Impulse;
using effecttest::Interleave;
using effecttest::Peak;
using effecttest::Samples;
using effecttest::Sine;
using effecttest::Through;

// The published lengths at 44100 Hz, in the order of the design.
constexpr uint32_t At44100[ReverbEffect::LineCount] = {
    210, 158, 561, 410,                           // input all-passes 142, 107, 379, 277
    995, 6598, 2667, 5512,                        // left tank 672, 4453, 1800, 3720
    1345, 6248, 3935, 4686,                       // right tank 908, 4217, 2656, 3163
    394, 4406, 2834, 2957, 2948, 277, 1579,       // left taps 266, 2974, 1913, 1996, 1990, 187, 1066
    523, 5374, 1819, 3960, 3128, 496, 179,        // right taps 353, 3627, 1228, 2673, 2111, 335, 121
};

TEST(Reverberation, TheTwentySixLengthsAt44100Hz) {
  for (int i = 0; i < ReverbEffect::LineCount; ++i)
    EXPECT_EQ(ReverbEffect::LengthAt(44100, ReverbEffect::DesignLengths[i]), At44100[i])
        << "design length " << ReverbEffect::DesignLengths[i];
}

TEST(Reverberation, TheFirstTapsOfAnImpulse) {
  // Pre-delay 0, bandwidth 1, damping 0, decay 0.5, all wet; 10000 at
  // frame 0 goes straight through the input all-passes:
  //   6144 × 10000 >> 13 = 7500, 6144 × 7500 >> 13 = 5625,
  //   5120 × 5625 >> 13 = 3515, 5120 × 3515 >> 13 = 2196,
  // and both tank all-passes give -5734 × 2196 >> 13 = -1538. The left
  // output's tap 266 (394 frames) reads it first, the right output's tap
  // 353 (523 frames): 4096 × -1538 >> 13 = -769.
  auto manager = Chain("RV=1:0,1,0,0.5,1;", 44100, 2);
  Samples in = Interleave(Impulse(600, 10000), Impulse(600, 10000));
  Samples y = Through(*manager, in);
  Samples left = Channel(y, 0), right = Channel(y, 1);
  EXPECT_EQ(Peak(left, 0, 393), 0);
  EXPECT_EQ(left[393], -769);
  EXPECT_EQ(Peak(right, 0, 522), 0);
  EXPECT_EQ(right[522], -769);
}

// The network as the design writes it, each signal a history by frame:
// an all-pass of length N keeps v[t] = in - g v[t - N] and gives
// v[t - N] + g v[t]; a delay or tap of length N gives in[t - (N - 1)].
class ReverbModel {
 public:
  ReverbModel(uint32_t preDelay, int32_t bandwidth, int32_t damping, int32_t decay, int32_t wet, int32_t dry)
      : pre_(preDelay), bandwidth_(bandwidth), damping_(damping), decay_(decay), wet_(wet), dry_(dry) {}

  // Left and right (right empty for mono) through the network.
  void Run(Samples& left, Samples* right) {
    for (size_t t = 0; t < left.size(); ++t) {
      int32_t x = right != nullptr ? (left[t] + (*right)[t]) / 2 : left[t];
      Frame(t, x);
      int32_t outL = Q(Tap(e_, t, 4406) + Tap(e_, t, 394) + Tap(f_, t, 2957) - Tap(sr_, t, 2834) - Tap(b_, t, 1579) -
                           Tap(a_, t, 2948) - Tap(sl_, t, 277),
                       4096);
      int32_t outR = Q(Tap(b_, t, 3960) + Tap(a_, t, 5374) + Tap(a_, t, 523) - Tap(sr_, t, 496) - Tap(e_, t, 3128) -
                           Tap(f_, t, 179) - Tap(sl_, t, 1819),
                       4096);
      left[t] = Mix(outL, left[t]);
      if (right != nullptr) (*right)[t] = Mix(outR, (*right)[t]);
    }
  }

 private:
  struct AllPass {
    uint32_t length;
    int32_t g;
    std::vector<int32_t> v;
    int32_t Step(size_t t, int32_t in) {
      int32_t z = t >= length ? v[t - length] : 0;
      v.push_back(in - Q(g, z));
      return z + Q(g, v[t]);
    }
  };

  static int32_t Q(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 13); }
  static int32_t Tap(const std::vector<int32_t>& s, size_t t, uint32_t length) {
    return t + 1 >= length ? s[t + 1 - length] : 0;
  }
  int32_t Mix(int32_t wet, int32_t dry) const {
    return static_cast<int32_t>((int64_t{wet} * wet_ + int64_t{dry} * dry_) >> 13);
  }

  void Frame(size_t t, int32_t x) {
    xs_.push_back(x);
    int32_t d = t >= pre_ ? xs_[t - pre_] : 0;
    sb_ = sb_ + Q(d - sb_, bandwidth_);
    int32_t u = in4_.Step(t, in3_.Step(t, in2_.Step(t, in1_.Step(t, sb_))));
    a_.push_back(tankL1_.Step(t, u + fb_));
    sl_.push_back((sl_.empty() ? 0 : sl_.back()) + Q(Tap(a_, t, 6598) - (sl_.empty() ? 0 : sl_.back()), damping_));
    b_.push_back(tankL2_.Step(t, Q(sl_[t], decay_)));
    int32_t leftToRight = Q(Tap(b_, t, 5512), decay_);
    e_.push_back(tankR1_.Step(t, u + leftToRight));
    sr_.push_back((sr_.empty() ? 0 : sr_.back()) + Q(Tap(e_, t, 6248) - (sr_.empty() ? 0 : sr_.back()), damping_));
    f_.push_back(tankR2_.Step(t, Q(sr_[t], decay_)));
    fb_ = Q(Tap(f_, t, 4686), decay_);
  }

  uint32_t pre_;
  int32_t bandwidth_, damping_, decay_, wet_, dry_;
  std::vector<int32_t> xs_, a_, sl_, b_, e_, sr_, f_;
  int32_t sb_ = 0, fb_ = 0;
  AllPass in1_{210, 6144, {}}, in2_{158, 6144, {}}, in3_{561, 5120, {}}, in4_{410, 5120, {}};
  AllPass tankL1_{995, -5734, {}}, tankL2_{2667, 4096, {}}, tankR1_{1345, -5734, {}}, tankR2_{3935, 4096, {}};
};

TEST(Reverberation, TheWholeResponseFollowsTheNetworkOfTheDesign) {
  // Pre-delay 10 ms = 441 frames; bandwidth trunc(0.7 × 8192) = 5734,
  // damping 0.3 kept as 1 - 0.3: 5734, decay 0.75: 6144, mix 0.4: wet 3276,
  // dry trunc(0.6 × 8192) = 4915.
  auto manager = Chain("RV=1:10,0.7,0.3,0.75,0.4;", 44100, 2);
  Samples left = Sine(16000, 330, 44100, 9000), right = Sine(16000, 520, 44100, 6000);
  for (size_t i = 2000; i < left.size(); ++i) left[i] = right[i] = 0;
  Samples y = Through(*manager, Interleave(left, right));
  ReverbModel(441, 5734, 5734, 6144, 3276, 4915).Run(left, &right);
  // Long after the input the tank still sounds: its loop is compared too.
  EXPECT_GT(Peak(left, 12000, 16000), 50);
  EXPECT_EQ(Channel(y, 0), left);
  EXPECT_EQ(Channel(y, 1), right);
}

TEST(Reverberation, MonoReadsTheLeftTapsOnly) {
  auto manager = Chain("RV=1:0,0.9,0.2,0.6,0.5;", 44100);
  Samples x = Impulse(14000, 12000);
  Samples y = Through(*manager, x);
  ReverbModel(0, 7372, 6553, 4915, 4096, 4096).Run(x, nullptr);
  EXPECT_EQ(y, x);
}

TEST(Reverberation, MixZeroOutputsTheDryInputWhileTheNetworkRuns) {
  auto manager = Chain("RV=1:0,1,0,0.5,$Mix=0;", 44100, 2);
  EXPECT_EQ(EffectAt<ReverbEffect>(*manager).Dry(), 8192);
  Samples x = Interleave(Sine(1000, 440, 44100, 10000), Sine(1000, 660, 44100, 8000));
  EXPECT_EQ(Through(*manager, x), x);
  // The tank kept what it was given: all wet now, it still sounds.
  manager->ApplyText("$Mix=1;");
  EXPECT_GT(Peak(Through(*manager, Samples(2000, 0)), 0, 2000), 100);
}

}  // namespace
}  // namespace snv
