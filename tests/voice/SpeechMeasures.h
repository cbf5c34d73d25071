#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Measures of speech that the quality checks of the voice share: its
// level, its pitch, its mel cepstra, the distance of two renderings after
// dynamic time warping, and what happens at the joins of its units.

namespace german::test {

struct Signal {
  uint32_t rate = 0;
  std::vector<int16_t> samples;

  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// RMS level over the frames louder than 40 dB below the loudest (speech,
// not the pauses), in dBFS.
double SpeechLevelDb(const Signal& signal);

// F0 in Hz every 10 ms (0 where unvoiced or quiet): YIN over 40 ms frames,
// 70-500 Hz.
std::vector<double> F0Track(const Signal& signal);
// The median of the voiced values; 0 when there are none.
double MedianF0(const std::vector<double>& track);

inline constexpr int CepstralOrder = 24;
using Cepstrum = std::array<double, CepstralOrder>;

// Mel cepstra of 25 ms Hann frames every 5 ms: the natural log of the
// amplitude in 40 mel bands from 60 Hz to 8 kHz, an orthonormal DCT, coefficients 1-24 (the
// level in c0 left out), with each frame's level in dBFS.
struct CepstralFrames {
  std::vector<Cepstrum> cepstra;
  std::vector<double> levelDb;
};
CepstralFrames MelCepstra(const Signal& signal);

// The frame pairs of the cheapest path from the first frames to the last
// by Euclidean distance, with steps (1,0), (0,1) and (1,1).
std::vector<std::pair<size_t, size_t>> WarpPath(const std::vector<Cepstrum>& a, const std::vector<Cepstrum>& b);

// Mel-cepstral distortion of a rendering against a reference, in dB:
// (10 / ln 10) sqrt(2 sum (a_d - b_d)^2) over the warped path, the mean
// over the pairs whose reference frame is speech (louder than 40 dB below
// its loudest frame).
double MelCepstralDistortion(const Signal& reference, const Signal& rendering);

// What a join does to the signal: the sample step across it, and the
// largest step within the 10 ms on either side (the join's own step left
// out); the level above 4 kHz in the 2 ms around it, and the highest such
// level in the 20 ms on either side.
struct JoinMeasure {
  size_t at = 0;
  int step = 0;
  int largestStepAround = 0;
  double highBandDb = -120;
  double highestHighBandAroundDb = -120;
};
std::vector<JoinMeasure> MeasureJoins(const Signal& signal, const std::vector<size_t>& joins);

}  // namespace german::test
