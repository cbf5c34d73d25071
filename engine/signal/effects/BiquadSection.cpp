/*
 * Computes the coefficients of peaking and shelving filter sections from a frequency, a gain and a
 * sample rate. Each design first checks the frequency, derives the shared angle terms, divides its
 * coefficients by a0 in floating point and converts them to Q13 last. Whatever cannot be designed
 * or held becomes the identity section, so callers get usable coefficients without an error to
 * test.
 */
#include "engine/signal/effects/BiquadSection.h"

#include <cmath>
#include <initializer_list>

namespace snv {

namespace {

struct Designed {
  double b0, b1, b2, a1, a2;  // already divided by a0
};

// Coefficients this large would let the sum of a section overflow; none
// of the limited gains comes near.
constexpr double MaxCoefficient = 1024.0;

// One bad coefficient replaces the whole set, since the five only work together. The test for
// finite values is needed because a NaN compares false with the limit and would slip past it.
BiquadCoefficients ToQ13(const Designed& d) {
  for (double c : {d.b0, d.b1, d.b2, d.a1, d.a2})
    if (!std::isfinite(c) || std::fabs(c) > MaxCoefficient) return BiquadCoefficients::Identity();
  return {fx::ToQ13(d.b0), fx::ToQ13(d.b1), fx::ToQ13(d.b2), fx::ToQ13(d.a1), fx::ToQ13(d.a2)};
}

// Both bounds are strict, so w lies between 0 and pi and its sine, a divisor in DesignPeaking, is
// not zero.
bool Designable(double frequency, double rate) { return rate > 0 && frequency > 0 && frequency < rate / 2; }

struct Angle {
  double A, w, cw, sw;
};

// A is the square root of the linear gain, hence 40 and not 20: the designs apply it twice, so +12
// dB gives A of about 2 and a gain of about 4.
Angle AngleOf(double frequency, double gainDb, double rate) {
  double w = fx::TwoPi * frequency / rate;
  return {std::pow(10.0, gainDb / 40.0), w, std::cos(w), std::sin(w)};
}

}  // namespace

BiquadCoefficients DesignPeaking(double frequency, double gainDb, double rate) {
  if (!Designable(frequency, rate)) return BiquadCoefficients::Identity();
  auto [A, w, cw, sw] = AngleOf(frequency, gainDb, rate);
  double alpha = sw * std::sinh(std::fabs(std::log(2.0) * w) / (2 * sw));
  double a0 = 1 + alpha / A;
  // At 0 dB A is 1, so b0 is One and the other b terms equal the a terms: the section then changes
  // nothing.
  return ToQ13({(1 + alpha * A) / a0, -2 * cw / a0, (1 - alpha * A) / a0, -2 * cw / a0, (1 - alpha / A) / a0});
}

BiquadCoefficients DesignLowShelf(double frequency, double gainDb, double rate) {
  if (!Designable(frequency, rate)) return BiquadCoefficients::Identity();
  auto [A, w, cw, sw] = AngleOf(frequency, gainDb, rate);
  double beta = std::sqrt(2 * A) * sw;
  double a0 = (A + 1) + (A - 1) * cw + beta;
  return ToQ13({A * ((A + 1) - (A - 1) * cw + beta) / a0, 2 * A * ((A - 1) - (A + 1) * cw) / a0,
                A * ((A + 1) - (A - 1) * cw - beta) / a0, -2 * ((A - 1) + (A + 1) * cw) / a0,
                ((A + 1) + (A - 1) * cw - beta) / a0});
}

// Mirrors the low shelf: the sign of cw changes throughout, and so does the sign in front of b1
// and a1. A change to one design usually belongs in the other.
BiquadCoefficients DesignHighShelf(double frequency, double gainDb, double rate) {
  if (!Designable(frequency, rate)) return BiquadCoefficients::Identity();
  auto [A, w, cw, sw] = AngleOf(frequency, gainDb, rate);
  double beta = std::sqrt(2 * A) * sw;
  double a0 = (A + 1) - (A - 1) * cw + beta;
  return ToQ13({A * ((A + 1) + (A - 1) * cw + beta) / a0, -2 * A * ((A - 1) + (A + 1) * cw) / a0,
                A * ((A + 1) + (A - 1) * cw - beta) / a0, 2 * ((A - 1) - (A + 1) * cw) / a0,
                ((A + 1) - (A - 1) * cw - beta) / a0});
}

}  // namespace snv
