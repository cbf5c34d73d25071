/*
 * Runs a few samples at a time through chains of a single effect and compares the output exactly,
 * without a tolerance. Each table row gives the definition text, the input and the expected
 * output. The integer factors that the effects derive from the text are checked as well, so a
 * wrong conversion can be told from wrong sample arithmetic.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/BalanceEffect.h"
#include "engine/signal/effects/GainEffect.h"
#include "tests/signal/EffectTestSupport.h"

// Gain and balance, the effects without memory, sample by sample. The
// expected samples are worked out by hand: (x × factor) >> 13, where the
// shift rounds down.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::EffectAt;
using effecttest::Interleave;
using effecttest::Samples;
using effecttest::Through;

struct GainCase {
  const char* name;
  const char* definition;
  // In Q13, where 8192 stands for 1.0. It is checked for the disabled effect too, which still
  // works out its factor but does not apply it.
  int32_t factor;
  Samples in;
  Samples out;
};

void PrintTo(const GainCase& c, std::ostream* out) { *out << c.name; }

// Rounding down shows on negative samples: -1 × 4105 / 8192 is -0.501 and becomes -1, while +1
// becomes 0. Clamping is symmetric: 20000 × 16345 / 8192 is about 39904 and gives 32767, and
// -20000 gives -32767, not -32768.
std::vector<GainCase> GainCases() {
  return {
      // 10^0 × 8192.
      {"ZeroDbLeavesSamplesUnchanged", "GA=1:0;", 8192, {1000, -1000, 32767, -32767}, {1000, -1000, 32767, -32767}},
      // trunc(0.501187 × 8192) = 4105; 10000 × 4105 / 8192 = 5010.99.
      {"MinusSixDb", "GA=1:-6;", 4105, {10000, -10000, 1, -1}, {5010, -5011, 0, -1}},
      // trunc(1.995262 × 8192) = 16345; 20000 doubled is clamped.
      {"PlusSixDbClampsAtTheTop", "GA=1:6;", 16345, {1000, 20000, -20000}, {1995, 32767, -32767}},
      // 10^-6 × 8192 truncates to 0.
      {"MinusOneHundredTwentyIsSilence", "GA=1:-120;", 0, {32767, -32767}, {0, 0}},
      {"DisabledPassesUnchanged", "GA=0:-6;", 4105, {10000, -10000}, {10000, -10000}},
  };
}

class GainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainTest, MultipliesByItsQ13Factor) {
  auto manager = Chain(GetParam().definition, 22050);
  // EffectAt casts by reference, so an effect of another type at index 0 throws instead of giving
  // a wrong factor.
  EXPECT_EQ(EffectAt<GainEffect>(*manager).Factor(), GetParam().factor);
  EXPECT_EQ(Through(*manager, GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Gains, GainTest, ::testing::ValuesIn(GainCases()),
                         [](const ::testing::TestParamInfo<GainCase>& param) { return std::string(param.param.name); });

TEST(Gain, BothChannelsOfStereo) {
  auto manager = Chain("GA=1:-6;", 22050, 2);
  EXPECT_EQ(Through(*manager, {10000, -10000}), (Samples{5010, -5011}));
}

struct BalanceCase {
  const char* name;
  const char* definition;
  // With 2, in and out hold left and right samples in turn; with 1, the balance has no effect.
  uint32_t channels;
  Samples in;
  Samples out;
};

void PrintTo(const BalanceCase& c, std::ostream* out) { *out << c.name; }

// A negative balance lowers the right channel and a positive one the left, while the other side
// keeps its full gain. Halving also rounds down: -3 × 4096 / 8192 is -1.5 and becomes -2.
std::vector<BalanceCase> BalanceCases() {
  return {
      // gr = trunc((-0.5 + 1) × 8192) = 4096.
      {"MinusHalfKeepsLeftAndHalvesRight", "BA=1:-0.5;", 2, Interleave({10000, -3}, {10000, -3}),
       Interleave({10000, -3}, {5000, -2})},
      {"PlusHalfHalvesLeft", "BA=1:0.5;", 2, Interleave({10000}, {10000}), Interleave({5000}, {10000})},
      {"FullyRightSilencesLeft", "BA=1:1;", 2, Interleave({10000}, {10000}), Interleave({0}, {10000})},
      {"CentreKeepsBoth", "BA=1:0;", 2, Interleave({10000}, {-10000}), Interleave({10000}, {-10000})},
      {"MonoIsLeftAlone", "BA=1:-0.5;", 1, {10000, -10000}, {10000, -10000}},
  };
}

class BalanceTest : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceTest, LowersTheChannelAwayFromTheSide) {
  auto manager = Chain(GetParam().definition, 22050, GetParam().channels);
  EXPECT_EQ(Through(*manager, GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Balances, BalanceTest, ::testing::ValuesIn(BalanceCases()),
                         [](const ::testing::TestParamInfo<BalanceCase>& param) { return std::string(param.param.name); });

// Reads the two gains directly: the left stays at 8192, which is 1.0, and only the right drops.
TEST(Balance, MinusHalfGivesTheRightChannelHalfItsGain) {
  auto manager = Chain("BA=1:-0.5;", 22050, 2);
  EXPECT_EQ(EffectAt<BalanceEffect>(*manager).LeftGain(), 8192);
  EXPECT_EQ(EffectAt<BalanceEffect>(*manager).RightGain(), 4096);
}

}  // namespace
}  // namespace snv
