#include "engine/signal/JitterTable.h"

#include <array>
#include <cstddef>

namespace snv {

namespace {

// Position 0 is never read. After the eight values every voice is tuned to
// come 72 fixed pseudo-random ones, chosen so that the whole table averages
// near 0 and the jitter does not shift the mean pitch.
// clang-format off
constexpr std::array<int16_t, JitterCursor::TableSize + 1> Jitter = {
    0,
    2084,   -10049, 10117,  2786,   -659,   -4905,  12975,  10579,
    -11610, -1326,  -1476,  14802,  8874,   -10657, 6735,   -3505,
    7601,   -4923,  -2178,  225,    9832,   -12780, 1079,   -12408,
    -13757, 7757,   -1443,  -7752,  -14814, 5205,   14188,  4834,
    14650,  -9683,  -5395,  -8857,  -6245,  11106,  8783,   15969,
    -9703,  15102,  -10536, -11769, -10204, 12874,  -5013,  -4257,
    4140,   -2959,  15182,  10973,  -9475,  -3176,  14946,  -1274,
    1816,   -7347,  13145,  9579,   10421,  -4092,  -11127, 11682,
    4868,   4537,   -12317, -10464, -16199, 3368,   -3423,  -11547,
    8963,   11518,  2168,   -11057, -10071, -10911, 11180,  -15527,
};
// clang-format on

}  // namespace

int16_t JitterCursor::At(int position) {
  if (position < 1 || position > TableSize) return 0;
  return Jitter[static_cast<std::size_t>(position)];
}

int16_t JitterCursor::Next() {
  cursor_ = cursor_ % TableSize + 1;
  return Jitter[cursor_];
}

}  // namespace snv
