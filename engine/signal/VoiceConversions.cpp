#include "engine/signal/VoiceConversions.h"

#include <algorithm>
#include <cmath>

namespace snv {

int PercentToDecibels(int percent) {
  if (percent <= 0) return -1000;
  int p = percent;
  int result = 0;
  while (p < 50) {
    p *= 2;
    result -= 60;
  }
  while (p > 199) {
    p /= 2;
    result += 60;
  }
  result += static_cast<int>(200.0 * std::log10(p / 100.0));
  return std::clamp(result, -1000, 120);
}

int DecibelsToPercent(int tenthsOfDecibel) {
  if (tenthsOfDecibel < -999) return 0;
  if (tenthsOfDecibel >= 120) return 400;
  int v = tenthsOfDecibel;
  uint16_t factor = 100;
  while (v < -60) {
    factor = static_cast<uint16_t>(factor / 2);
    v += 60;
  }
  while (v > 59) {
    factor = static_cast<uint16_t>(factor * 2);
    v -= 60;
  }
  auto scale = static_cast<uint16_t>(std::lround(100.0 * std::pow(10.0, v / 200.0)));
  int percent = static_cast<uint16_t>(factor * scale) / 100;
  return std::min(percent, 400);
}

}  // namespace snv
