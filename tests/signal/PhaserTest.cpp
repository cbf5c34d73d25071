#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/PhaserEffect.h"
#include "tests/signal/EffectTestSupport.h"

// The phaser. With a sweep width of 1/15 its upper limit, width × 6600 Hz,
// equals the lower one, 440 Hz: the coefficient stands still and the six
// all-passes are a fixed filter whose response a double-precision model
// gives.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::EffectAt;
using effecttest::Peak;
using effecttest::Samples;
using effecttest::Sine;
using effecttest::Through;

constexpr uint32_t Rate = 22050;

// Half the rate is 11025 Hz: a = trunc(440 / 11025 × 8192) = 326, and
// k = (8192 - a) × 8192 / (a + 8192) = 7564.
constexpr int32_t StillSweep = 326;
constexpr double StillK = ((8192 - StillSweep) * 8192 / (StillSweep + 8192)) / 8192.0;

// One first-order all-pass out = -k in + s, s' = in + k out, is
// H(z) = (z^-1 - k) / (1 - k z^-1); the phaser without feedback is 1 + mix H^6.
double ModelGain(double frequency, double mix) {
  std::complex<double> zInverse = std::polar(1.0, -2 * std::numbers::pi * frequency / Rate);
  std::complex<double> h = (zInverse - StillK) / (1.0 - StillK * zInverse);
  return std::abs(1.0 + mix * std::pow(h, 6));
}

TEST(Phaser, MixZeroOutputsItsInput) {
  auto manager = Chain("PH=1:0,1,0.5,0.5;", Rate, 2);
  Samples x = Sine(4000, 440, Rate, 10000);
  for (size_t i = 0; i < x.size(); i += 2) x[i] = -x[i] / 2;
  EXPECT_EQ(Through(*manager, x), x);
}

TEST(Phaser, AStillSweepGivesItsAllPassCoefficient) {
  auto manager = Chain("PH=1:1,0.0666666667,1,0;", Rate);
  const LfoTable& lfo = EffectAt<PhaserEffect>(*manager).Lfo();
  EXPECT_EQ(lfo.Length(), Rate);
  EXPECT_EQ(lfo.Left(), StillSweep);
}

struct ToneCase {
  const char* name;
  double frequency;
};

void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }

class PhaserToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(PhaserToneTest, ASteadyToneComesOutAtTheModelsGain) {
  auto manager = Chain("PH=1:1,0.0666666667,1,0;", Rate);
  const double amplitude = 8000;
  Samples y = Through(*manager, Sine(8000, GetParam().frequency, Rate, amplitude));
  double expected = amplitude * ModelGain(GetParam().frequency, 1.0);
  EXPECT_NEAR(Peak(y, 4000, 8000), expected, 0.01 * amplitude + 12) << "model gain " << expected / amplitude;
}

INSTANTIATE_TEST_SUITE_P(Tones, PhaserToneTest,
                         ::testing::Values(ToneCase{"Low200Hz", 200}, ToneCase{"Mid1000Hz", 1000},
                                           ToneCase{"High3000Hz", 3000}, ToneCase{"Higher6000Hz", 6000}),
                         [](const ::testing::TestParamInfo<ToneCase>& param) { return std::string(param.param.name); });

TEST(Phaser, TheNotchOfTheModelIsDeep) {
  // Where H^6 turns by half a period the sum cancels: find it in the model.
  double notch = 0;
  double least = 3;
  for (double f = 20; f < Rate / 2; f += 1) {
    double g = ModelGain(f, 1.0);
    if (g < least) least = g, notch = f;
  }
  auto manager = Chain("PH=1:1,0.0666666667,1,0;", Rate);
  Samples y = Through(*manager, Sine(8000, notch, Rate, 8000));
  EXPECT_LT(Peak(y, 4000, 8000), 8000 * 0.05) << "notch at " << notch << " Hz";
}

TEST(Phaser, FeedbackIsKeptWhenTheStateIsCleared) {
  auto fresh = Chain("PH=1:1,0.5,1,0.8;", Rate);
  auto used = Chain("PH=1:1,0.5,1,0.8;", Rate);
  Through(*used, Sine(500, 700, Rate, 8000));
  // The last stage's output still feeds the first sample after clearing.
  used->ClearState();
  Samples zeros(50, 0);
  EXPECT_EQ(Through(*fresh, zeros), zeros);
  EXPECT_NE(Through(*used, zeros), zeros);
}

}  // namespace
}  // namespace snv
