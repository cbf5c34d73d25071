#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "voices/german/sound/PhoneFeatures.h"

// Which recorded half-diphone serves each half of every phone pair: the
// pair's own where the source said it, else the half of the nearest pair it
// did say. A half belongs to one phone of its pair (class 0 to the left
// phone, class 1 to the right): the nearest pair is first the one whose
// phone of the half is nearest (the same, wherever that phone was recorded
// in a half of the class), then the one whose other phone is nearest. The
// sound of the half stays; only its transition is borrowed.

namespace german {

struct HalfKey {
  uint16_t unitClass = 0;  // 0 the left phone's half, 1 the right phone's
  uint8_t left = 0;
  uint8_t right = 0;

  friend auto operator<=>(const HalfKey&, const HalfKey&) = default;
};

class NearestHalves {
 public:
  NearestHalves(const PhoneFeatures& features, const std::vector<HalfKey>& recorded);

  // The recorded half that serves a half: itself when recorded, else the
  // nearest of its class (the first in code order among equally near ones).
  // Throws std::logic_error when no half of the class was recorded.
  HalfKey Serving(const HalfKey& half) const;

 private:
  int Distance(uint8_t a, uint8_t b) const { return distance_[a][b]; }

  std::vector<HalfKey> recorded_[2];  // per class, ascending
  int distance_[256][256] = {};
};

}  // namespace german
