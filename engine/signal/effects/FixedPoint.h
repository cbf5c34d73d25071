#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The effects' arithmetic: 32-bit samples and Q13 factors (8192 = 1.0).
// Products are formed in 64 bits and brought back to 32 bits the way 32-bit
// arithmetic wraps, so that no input, however loud, is undefined behaviour.
// Floating point only derives factors, tables and coefficients.

namespace snv::fx {

inline constexpr int32_t One = 8192;
inline constexpr int QBits = 13;
// 2 pi as the effects take it.
inline constexpr double TwoPi = 6.2831853;

// A 64-bit intermediate as a 32-bit sample (two's complement wrap).
constexpr int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// (a × b) >> 13 with an arithmetic shift.
constexpr int32_t MulQ13(int64_t a, int64_t b) { return Wrap((a * b) >> QBits); }

// Truncation toward zero, limited to the 32-bit range (NaN gives 0).
inline int32_t Trunc(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A value as a Q13 factor: trunc(value × 8192).
inline int32_t ToQ13(double value) { return Trunc(value * One); }
inline double FromQ13(int32_t value) { return static_cast<double>(value) / One; }

inline double Limit(double value, double low, double high) { return value < low ? low : value > high ? high : value; }

}  // namespace snv::fx
