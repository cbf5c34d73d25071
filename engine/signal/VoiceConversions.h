#pragma once

#include <cstdint>

// Conversions between the caller's measures and the engine's: volume in
// percent and in 0.1 dB. Integer arithmetic, truncating towards zero.

namespace snv {

// 0 or less gives -1000; 200 % gives +6.0 dB (60). Clamped to -1000..120.
int PercentToDecibels(int percent);
// Below -999 gives 0, 120 or more gives 400; at most 400.
int DecibelsToPercent(int tenthsOfDecibel);

}  // namespace snv
