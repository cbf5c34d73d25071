/*
 * Evens out phone levels in two passes over the units. The first gathers centre levels by phone
 * code and takes their medians as references; the second turns each pair's distances from these
 * into a gain ramp and scales the samples in place. References are complete before any sample
 * changes, so the order of the pairs does not affect the result.
 */
#include "voices/german/acoustics/LevelNormaliser.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace german {

size_t ApplyGainRamp(std::vector<int16_t>& samples, double fromDb, double toDb) {
  size_t clipped = 0;
  const size_t n = samples.size();
  for (size_t i = 0; i < n; ++i) {
    // A single sample takes fromDb, which avoids a division by zero.
    double db = n > 1 ? fromDb + (toDb - fromDb) * static_cast<double>(i) / static_cast<double>(n - 1) : fromDb;
    double value = std::round(samples[i] * std::pow(10.0, db / 20.0));
    // A gain of 6 dB roughly doubles a sample, so 20000 would pass the limit, be held at 32767 and
    // be counted.
    if (value > 32767 || value < -32767) {
      ++clipped;
      value = std::clamp(value, -32767.0, 32767.0);
    }
    samples[i] = static_cast<int16_t>(value);
  }
  return clipped;
}

bool LevelNormaliser::Measurable(const HalfUnit& unit) const {
  PhoneClass c = phones_.ClassOf(unit.OwnPhone());
  return unit.centreLevelDb > SilentDb && !HasClosure(c) && c != PhoneClass::Pause;
}

LevelReport LevelNormaliser::Normalise(std::vector<HalfUnit>& units) const {
  LevelReport report;
  std::map<uint8_t, std::vector<double>> levels;
  for (const HalfUnit& unit : units)
    if (Measurable(unit)) levels[unit.OwnPhone()].push_back(unit.centreLevelDb);
  for (auto& [code, values] : levels) {
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: -20, -18, -16, -12 gives -16.
    report.referenceDb[code] = values[values.size() / 2];
  }
  auto correction = [&](const HalfUnit& unit) -> std::optional<double> {
    if (!Measurable(unit)) return std::nullopt;
    // A reference of -18 and a centre at -34 ask for 16 dB and get 12.
    return std::clamp(report.referenceDb[unit.OwnPhone()] - unit.centreLevelDb, -LimitDb, LimitDb);
  };
  // Steps by pairs; an odd unit at the end is left unchanged.
  for (size_t k = 0; k + 1 < units.size(); k += 2) {
    HalfUnit& first = units[k];
    HalfUnit& second = units[k + 1];
    std::optional<double> atLeft = correction(first);
    std::optional<double> atRight = correction(second);
    // A half without a correction of its own borrows the other's, which makes the gain constant
    // over the pair; if both lack one, the gain is 0 dB.
    double left = atLeft.value_or(atRight.value_or(0));
    double right = atRight.value_or(left);
    // The boundary lies between the two centres in proportion to the halves.
    double total = static_cast<double>(first.samples.size() + second.samples.size());
    double share = total > 0 ? static_cast<double>(first.samples.size()) / total : 0.5;
    // Halves of 300 and 100 samples with corrections 4 and 0 dB have share 0.75 and meet at 1 dB.
    double atBoundary = left + (right - left) * share;
    first.gainStartDb = left;
    first.gainEndDb = atBoundary;
    second.gainStartDb = atBoundary;
    second.gainEndDb = right;
    report.clippedSamples += ApplyGainRamp(first.samples, left, atBoundary);
    report.clippedSamples += ApplyGainRamp(second.samples, atBoundary, right);
    // Keeps the stored level true to the scaled samples.
    first.centreLevelDb += left;
    second.centreLevelDb += right;
  }
  return report;
}

}  // namespace german
