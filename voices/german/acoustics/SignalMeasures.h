#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Small measures of a 16-bit signal that the cut rules and the checks share.

namespace german {

// Root mean square of samples [from, to); 0 for an empty range.
double Rms(const std::vector<int16_t>& x, size_t from, size_t to);

// Level in dB relative to full scale (32768); -120 for silence.
double LevelDb(double rms);

// The magnitudes, in dB, of harmonics 1..count of one pitch period
// [from, to): a DFT of exactly one period at its own harmonic frequencies.
std::vector<double> HarmonicSpectrumDb(const std::vector<int16_t>& x, size_t from, size_t to, int count);

// Euclidean distance of two equally long vectors.
double Distance(const std::vector<double>& a, const std::vector<double>& b);

// RMS over a sliding window: one value per hop of `hop` samples, each over
// the `window` samples centred on the hop's start.
std::vector<double> FrameRms(const std::vector<int16_t>& x, size_t hop, size_t window);

}  // namespace german
