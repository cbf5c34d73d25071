#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/EqualizerEffect.h"
#include "engine/signal/effects/ShelfEffect.h"
#include "tests/signal/EffectTestSupport.h"

// The equaliser and the shelving against the Audio EQ Cookbook: the designs
// are written out again here with their coefficients truncated to Q13 as
// the effects keep them, their responses evaluated directly, and an impulse
// filtered by a double-precision section to compare with.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::EffectAt;
using effecttest::Impulse;
using effecttest::Samples;
using effecttest::Sine;
using effecttest::Through;

constexpr double Rate = 22050;

struct Design {
  double b0, b1, b2, a1, a2;  // divided by a0
};

Design Peaking(double f, double g) {
  double A = std::pow(10, g / 40), w = 6.2831853 * f / Rate;
  double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2 * w / std::sin(w));
  double a0 = 1 + alpha / A;
  return {(1 + alpha * A) / a0, -2 * std::cos(w) / a0, (1 - alpha * A) / a0, -2 * std::cos(w) / a0,
          (1 - alpha / A) / a0};
}

Design LowShelf(double f, double g) {
  double A = std::pow(10, g / 40), w = 6.2831853 * f / Rate, c = std::cos(w);
  double beta = std::sqrt(2 * A) * std::sin(w);
  double a0 = (A + 1) + (A - 1) * c + beta;
  return {A * ((A + 1) - (A - 1) * c + beta) / a0, 2 * A * ((A - 1) - (A + 1) * c) / a0,
          A * ((A + 1) - (A - 1) * c - beta) / a0, -2 * ((A - 1) + (A + 1) * c) / a0,
          ((A + 1) + (A - 1) * c - beta) / a0};
}

Design HighShelf(double f, double g) {
  double A = std::pow(10, g / 40), w = 6.2831853 * f / Rate, c = std::cos(w);
  double beta = std::sqrt(2 * A) * std::sin(w);
  double a0 = (A + 1) - (A - 1) * c + beta;
  return {A * ((A + 1) + (A - 1) * c + beta) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
          A * ((A + 1) + (A - 1) * c - beta) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
          ((A + 1) - (A - 1) * c - beta) / a0};
}

// The design as the effect keeps it: each coefficient truncated to Q13.
Design Q13(const Design& d) {
  auto q = [](double c) { return static_cast<int32_t>(c * 8192) / 8192.0; };
  return {q(d.b0), q(d.b1), q(d.b2), q(d.a1), q(d.a2)};
}

double Gain(const Design& d, double f) {
  std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / Rate), z2 = z1 * z1;
  return std::abs((d.b0 + d.b1 * z1 + d.b2 * z2) / (1.0 + d.a1 * z1 + d.a2 * z2));
}

std::vector<double> ImpulseResponse(const Design& d, double amplitude, size_t n) {
  std::vector<double> y(n);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t t = 0; t < n; ++t) {
    double x = t == 0 ? amplitude : 0;
    y[t] = d.b0 * x + d.b1 * x1 + d.b2 * x2 - d.a1 * y1 - d.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y[t];
  }
  return y;
}

// Half the distance between the highest and the lowest sample: the
// amplitude of a steady tone.
double Swing(const Samples& y, size_t from, size_t to) {
  auto [low, high] = std::minmax_element(y.begin() + static_cast<long>(from), y.begin() + static_cast<long>(to));
  return (*high - *low) / 2.0;
}

// Halfway between the highest and the lowest sample: 0 for a tone without
// offset.
double Middle(const Samples& y, size_t from, size_t to) {
  auto [low, high] = std::minmax_element(y.begin() + static_cast<long>(from), y.begin() + static_cast<long>(to));
  return (*high + *low) / 2.0;
}

void ExpectCloseTo(const Samples& y, const std::vector<double>& model, double tolerance) {
  for (size_t t = 0; t < model.size(); ++t) ASSERT_NEAR(y[t], model[t], tolerance) << "frame " << t;
}

TEST(Equaliser, AllGainsZeroPassTheSignalUnchanged) {
  // With b0 = 1, b1 = a1 and b2 = a2 each section gives back its input.
  auto manager = Chain("EQ=1:0,0,0,0,0,0,0,0;", Rate, 2);
  Samples x = Sine(3000, 997, Rate, 20000);
  x[10] = 32767;
  x[11] = -32767;
  EXPECT_EQ(Through(*manager, x), x);
}

TEST(Shelving, BothGainsZeroPassTheSignalUnchanged) {
  auto manager = Chain("SH=1:0,0;", Rate);
  Samples x = Sine(3000, 1500, Rate, 20000);
  EXPECT_EQ(Through(*manager, x), x);
}

TEST(Equaliser, TheFirstSampleOfAnImpulseIsTheTruncatedB0) {
  auto manager = Chain("EQ=1:0,0,0,0,6,0,0,0;", Rate);
  const BiquadCoefficients& c = EffectAt<EqualizerEffect>(*manager).Section(0, 4).Coefficients();
  Design d = Peaking(1250, 6);
  EXPECT_EQ(c.b0, static_cast<int32_t>(d.b0 * 8192));
  EXPECT_EQ(c.a2, static_cast<int32_t>(d.a2 * 8192));
  EXPECT_EQ(Through(*manager, Impulse(2, 8192))[0], c.b0);
}

struct BandCase {
  const char* name;
  const char* definition;
  int band;
  double gainDb;
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

class EqualiserBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(EqualiserBandTest, AnImpulseFollowsTheCookbookSection) {
  auto manager = Chain(GetParam().definition, Rate);
  Design d = Q13(Peaking(EqualizerEffect::BandFrequencies[GetParam().band], GetParam().gainDb));
  // The shift after each sum costs a few steps of 1, most where the poles
  // lie closest to the unit circle (the lowest band): 0.15 % of the impulse.
  ExpectCloseTo(Through(*manager, Impulse(600, 16000)), ImpulseResponse(d, 16000, 600), 24);
}

TEST_P(EqualiserBandTest, AToneAtTheCentreComesOutAtTheBandsGain) {
  auto manager = Chain(GetParam().definition, Rate);
  double f = EqualizerEffect::BandFrequencies[GetParam().band];
  Samples y = Through(*manager, Sine(16000, f, Rate, 8000));
  // At its centre a peaking section has the gain 10^(dB / 20); truncating
  // the coefficients moves it, most in the lowest band (by 5.6 % there).
  double designed = std::pow(10, GetParam().gainDb / 20);
  double kept = Gain(Q13(Peaking(f, GetParam().gainDb)), f);
  EXPECT_NEAR(kept, designed, designed * 0.06);
  EXPECT_NEAR(Swing(y, 8000, 16000), 8000 * kept, 8000 * 0.01);
  // No offset builds up, however close to 0 Hz the band lies.
  EXPECT_NEAR(Middle(y, 8000, 16000), 0.0, 4.0);
}

INSTANTIATE_TEST_SUITE_P(Bands, EqualiserBandTest,
                         ::testing::Values(BandCase{"Boost80Hz", "EQ=1:6,0,0,0,0,0,0,0;", 0, 6},
                                           BandCase{"Cut630Hz", "EQ=1:0,0,0,-9,0,0,0,0;", 3, -9},
                                           BandCase{"Boost1250Hz", "EQ=1:0,0,0,0,6,0,0,0;", 4, 6},
                                           BandCase{"Boost5000Hz", "EQ=1:0,0,0,0,0,0,12,0;", 6, 12}),
                         [](const ::testing::TestParamInfo<BandCase>& param) { return std::string(param.param.name); });

TEST(Equaliser, TheLowestBandRingsOutToSilence) {
  // At 44100 Hz the 80 Hz section's poles lie within 1/8000 of the unit
  // circle: what the shift drops is carried on, so the section neither
  // gathers an offset nor stays at one when the input stops.
  auto manager = Chain("EQ=1:6,0,0,0,0,0,0,0;", 44100);
  Samples x = Sine(44100, 80, 44100, 8000);
  x.resize(3 * 44100, 0);
  Samples y = Through(*manager, x);
  EXPECT_NEAR(Middle(y, 22050, 44100), 0.0, 4.0);
  EXPECT_EQ(effecttest::Peak(y, 2 * 44100, 3 * 44100), 0);
}

TEST(Equaliser, ABandAtOrAboveHalfTheRatePassesUnchanged) {
  // At 16000 Hz the 10000 Hz band cannot be designed.
  auto manager = Chain("EQ=1:0,0,0,0,0,0,0,12;", 16000);
  EXPECT_EQ(EffectAt<EqualizerEffect>(*manager).Section(0, 7).Coefficients(), BiquadCoefficients::Identity());
  Samples x = Sine(2000, 7000, 16000, 10000);
  EXPECT_EQ(Through(*manager, x), x);
}

struct ShelfCase {
  const char* name;
  const char* definition;
  double bassDb;
  double trebleDb;
  double frequency;
};

void PrintTo(const ShelfCase& c, std::ostream* out) { *out << c.name; }

class ShelvingToneTest : public ::testing::TestWithParam<ShelfCase> {};

TEST_P(ShelvingToneTest, ASteadyToneComesOutAtTheCookbooksGain) {
  const ShelfCase& c = GetParam();
  auto manager = Chain(c.definition, Rate);
  Samples y = Through(*manager, Sine(16000, c.frequency, Rate, 6000));
  double gain = Gain(Q13(LowShelf(ShelfEffect::BassFrequency, c.bassDb)), c.frequency) *
                Gain(Q13(HighShelf(ShelfEffect::TrebleFrequency, c.trebleDb)), c.frequency);
  EXPECT_NEAR(Swing(y, 8000, 16000), 6000 * gain, 6000 * 0.01) << "cookbook gain " << gain;
}

INSTANTIATE_TEST_SUITE_P(Tones, ShelvingToneTest,
                         ::testing::Values(ShelfCase{"BassBoostLowTone", "SH=1:6,0;", 6, 0, 60},
                                           ShelfCase{"BassBoostHighTone", "SH=1:6,0;", 6, 0, 8000},
                                           ShelfCase{"TrebleCutHighTone", "SH=1:0,-8;", 0, -8, 9000},
                                           ShelfCase{"TrebleCutCornerTone", "SH=1:0,-8;", 0, -8, 2000},
                                           ShelfCase{"BothAtOnce", "SH=1:-5,4;", -5, 4, 1400}),
                         [](const ::testing::TestParamInfo<ShelfCase>& param) { return std::string(param.param.name); });

TEST(Shelving, AnImpulsePassesTheHighShelfThenTheLowShelf) {
  auto manager = Chain("SH=1:5,-7;", Rate);
  Design high = Q13(HighShelf(ShelfEffect::TrebleFrequency, -7));
  Design low = Q13(LowShelf(ShelfEffect::BassFrequency, 5));
  std::vector<double> afterHigh = ImpulseResponse(high, 16000, 600);
  // The low shelf on the high shelf's output, in double precision.
  std::vector<double> model(600);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t t = 0; t < model.size(); ++t) {
    double x = afterHigh[t];
    model[t] = low.b0 * x + low.b1 * x1 + low.b2 * x2 - low.a1 * y1 - low.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = model[t];
  }
  ExpectCloseTo(Through(*manager, Impulse(600, 16000)), model, 8);
}

}  // namespace
}  // namespace snv
