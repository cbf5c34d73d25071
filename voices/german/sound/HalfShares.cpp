/*
 * Sorts the recorded halves' sample counts by direction and phone class, takes the median of each
 * group and turns each class's two medians into percentages that sum to 100.
 */
#include "voices/german/sound/HalfShares.h"

#include <algorithm>
#include <cmath>

namespace german {

namespace {

// The list must not be empty; for an even count this is the upper of the two middle values.
double Median(std::vector<size_t> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

}  // namespace

std::map<PhoneClass, HalfShares> SharesByClass(const std::vector<HalfUnit>& units, const PhoneTable& phones) {
  std::map<PhoneClass, std::vector<size_t>> lengths[2];
  for (const HalfUnit& unit : units)
    lengths[unit.unitClass == 0 ? 0 : 1][phones.ClassOf(unit.OwnPhone())].push_back(unit.samples.size());
  std::map<PhoneClass, HalfShares> shares;
  for (const auto& [phoneClass, outgoing] : lengths[0]) {
    auto incoming = lengths[1].find(phoneClass);
    if (incoming == lengths[1].end()) continue;
    const double out = Median(outgoing), in = Median(incoming->second);
    if (out + in <= 0) continue;
    const int steps = 100 / HalfShares::Step;
    // Step 5 makes 20 steps: medians of 300 out and 500 in give lround(7.5) = 8, so 40 percent out
    // and 60 in.
    const int outSteps = std::clamp(static_cast<int>(std::lround(steps * out / (out + in))), 2, steps - 2);
    shares[phoneClass] = {(steps - outSteps) * HalfShares::Step, outSteps * HalfShares::Step};
  }
  return shares;
}

}  // namespace german
