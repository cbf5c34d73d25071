/*
 * Finds a recorded half for a requested one by exact lookup first and then by a scan for the
 * lowest cost. The constructor does the preparation: it splits the halves by class, sorts them and
 * fills a distance table for all pairs of phone codes, so that a scan only reads the table.
 */
#include "voices/german/sound/NearestHalves.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace german {

NearestHalves::NearestHalves(const PhoneFeatures& features, const std::vector<HalfKey>& recorded) {
  for (const HalfKey& half : recorded) {
    if (half.unitClass > 1) throw std::invalid_argument("a half of class " + std::to_string(half.unitClass));
    recorded_[half.unitClass].push_back(half);
  }
  // Serving relies on this order: binary_search requires it, and its strict comparison keeps the
  // first of equally near halves.
  for (auto& halves : recorded_) std::sort(halves.begin(), halves.end());
  // Only phones of the feature list are near anything; the others are far
  // from every phone but themselves.
  const int far = 1000;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const auto x = static_cast<uint8_t>(a), y = static_cast<uint8_t>(b);
      distance_[a][b] = a == b ? 0 : features.Has(x) && features.Has(y) ? features.Distance(x, y) : far;
    }
}

HalfKey NearestHalves::Serving(const HalfKey& half) const {
  if (half.unitClass > 1) throw std::invalid_argument("a half of class " + std::to_string(half.unitClass));
  const std::vector<HalfKey>& candidates = recorded_[half.unitClass];
  if (candidates.empty()) throw std::logic_error("no half of class " + std::to_string(half.unitClass) + " recorded");
  if (std::binary_search(candidates.begin(), candidates.end(), half)) return half;
  const HalfKey* best = nullptr;
  std::pair<int, int> bestCost{std::numeric_limits<int>::max(), 0};
  for (const HalfKey& candidate : candidates) {
    const int left = Distance(half.left, candidate.left), right = Distance(half.right, candidate.right);
    // The first member decides and the second only breaks ties: a cost of (0, 9) beats (4, 0).
    const std::pair<int, int> cost = half.unitClass == 0 ? std::pair{left, right} : std::pair{right, left};
    if (cost < bestCost) {
      bestCost = cost;
      best = &candidate;
    }
  }
  return *best;
}

}  // namespace german
