/*
 * Computes levels and spectra of 16-bit samples, keeping no state between calls. Rms also serves
 * the sliding window, and LevelDb turns harmonic magnitudes into decibels; a range that runs past
 * the signal is cut to its end.
 */
#include "voices/german/acoustics/SignalMeasures.h"

#include <algorithm>
#include <cmath>

namespace german {

double Rms(const std::vector<int16_t>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

double LevelDb(double rms) { return rms <= 0 ? -120.0 : 20.0 * std::log10(rms / 32768.0); }

std::vector<double> HarmonicSpectrumDb(const std::vector<int16_t>& x, size_t from, size_t to, int count) {
  std::vector<double> spectrum(static_cast<size_t>(count), -120.0);
  to = std::min(to, x.size());
  if (from >= to) return spectrum;
  const double length = static_cast<double>(to - from);
  for (int h = 1; h <= count; ++h) {
    double re = 0, im = 0;
    const double step = 2.0 * M_PI * h / length;
    for (size_t i = from; i < to; ++i) {
      double angle = step * static_cast<double>(i - from);
      re += x[i] * std::cos(angle);
      im -= x[i] * std::sin(angle);
    }
    // Dividing by the length makes periods of different size comparable. A cosine of amplitude A
    // at a harmonic below half the length comes out as A / 2, so 6554 reads about -20 dB.
    double magnitude = std::sqrt(re * re + im * im) / length;
    spectrum[static_cast<size_t>(h - 1)] = LevelDb(magnitude);
  }
  return spectrum;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

std::vector<double> FrameRms(const std::vector<int16_t>& x, size_t hop, size_t window) {
  std::vector<double> frames;
  for (size_t at = 0; at < x.size(); at += hop) {
    // Near the start the window is cut, not shifted: with a window of 200, the frame at 0 covers
    // samples 0 to 99.
    size_t from = at >= window / 2 ? at - window / 2 : 0;
    frames.push_back(Rms(x, from, at + window / 2));
  }
  return frames;
}

}  // namespace german
