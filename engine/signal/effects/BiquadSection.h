#pragma once

#include <cstdint>

#include "engine/signal/effects/FixedPoint.h"

// A second-order filter section with Q13 coefficients (the designed values
// divided by a0), and the designs of the Audio EQ Cookbook (R.
// Bristow-Johnson) that the equaliser and the shelving use.
//
// Each section keeps its own input history; in a cascade that is the
// output history of the section before it, so the result is the same as
// sharing it.
//
// The part of each sum that the shift drops is carried into the next sum.
// Without it a section near 0 Hz (the 80 Hz band: the poles lie within
// 1/2000 of the unit circle) adds the rounding of every sample up into an
// offset of thousands, and in silence stays there instead of ringing out.

namespace snv {

struct BiquadCoefficients {
  int32_t b0 = 0;
  int32_t b1 = 0;
  int32_t b2 = 0;
  int32_t a1 = 0;
  int32_t a2 = 0;

  // Passes the signal unchanged.
  static BiquadCoefficients Identity() { return {fx::One, 0, 0, 0, 0}; }
  friend bool operator==(const BiquadCoefficients&, const BiquadCoefficients&) = default;
};

// The designs for a centre or corner frequency f at `rate` with a gain in
// dB. A frequency at or above half the rate cannot be designed: such a
// section passes the signal unchanged.
BiquadCoefficients DesignPeaking(double frequency, double gainDb, double rate);  // bandwidth one octave
BiquadCoefficients DesignLowShelf(double frequency, double gainDb, double rate);   // slope 1
BiquadCoefficients DesignHighShelf(double frequency, double gainDb, double rate);  // slope 1

class BiquadSection {
 public:
  void SetCoefficients(const BiquadCoefficients& c) { c_ = c; }
  const BiquadCoefficients& Coefficients() const { return c_; }

  int32_t Process(int32_t input) {
    x2_ = x1_;
    x1_ = x0_;
    x0_ = input;
    y2_ = y1_;
    y1_ = y0_;
    int64_t sum = int64_t{c_.b0} * x0_ + int64_t{c_.b1} * x1_ + int64_t{c_.b2} * x2_ - int64_t{c_.a1} * y1_ -
                  int64_t{c_.a2} * y2_ + remainder_;
    y0_ = fx::Wrap(sum >> fx::QBits);
    remainder_ = static_cast<int32_t>(sum & (fx::One - 1));
    return y0_;
  }

  void Clear() { x0_ = x1_ = x2_ = y0_ = y1_ = y2_ = remainder_ = 0; }

 private:
  BiquadCoefficients c_;
  int32_t x0_ = 0, x1_ = 0, x2_ = 0;
  int32_t y0_ = 0, y1_ = 0, y2_ = 0;
  int32_t remainder_ = 0;  // of the last sum's shift, 0..8191
};

}  // namespace snv
