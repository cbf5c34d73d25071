/*
 * Turns volume and pitch values into other measures by first moving them into a narrow range with
 * doublings and halvings, each worth 60 tenths of a dB or 120 pitch steps. One logarithm, power or
 * table lookup then does the rest. Pitch shares a table built on its first call; the MIDI
 * conversion computes its result directly.
 */
#include "engine/signal/VoiceConversions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace snv {

int PercentToDecibels(int percent) {
  if (percent <= 0) return -1000;
  int p = percent;
  int result = 0;
  // The two loops leave p in 50..199. For 25, p becomes 50 with result -60, and the logarithm adds
  // another -60, giving -120.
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
  // Each halving drops the fraction of factor, so small volumes are coarse: -360 ends with factor
  // 3 and scale 50 and gives 1, and from -361 down the result is 0.
  while (v < -60) {
    factor = static_cast<uint16_t>(factor / 2);
    v += 60;
  }
  while (v > 59) {
    factor = static_cast<uint16_t>(factor * 2);
    v -= 60;
  }
  auto scale = static_cast<uint16_t>(std::lround(100.0 * std::pow(10.0, v / 200.0)));
  // The largest product is 200 x 197 = 39400, for an input of 119, so the cast to 16 bits loses
  // nothing.
  int percent = static_cast<uint16_t>(factor * scale) / 100;
  return std::min(percent, 400);
}

namespace {

constexpr int StepsPerOctave = 120;

// T[i] = 65536 x 2^((i - 120) / 120): one octave down to just below one
// octave up, in 16.16 fixed point.
using SemitoneTable = std::array<int32_t, 2 * StepsPerOctave>;

SemitoneTable MakeSemitoneTable() {
  SemitoneTable table{};
  for (int i = 0; i < 2 * StepsPerOctave; ++i) {
    table[i] = static_cast<int32_t>(std::floor(65536.0 * std::exp2((i - StepsPerOctave) / double{StepsPerOctave})));
  }
  return table;
}

const SemitoneTable& Semitones() {
  static const SemitoneTable table = MakeSemitoneTable();
  return table;
}

}  // namespace

int Pitch(int base, int offset) {
  int64_t frequency = base;
  offset = std::clamp(offset, -3 * StepsPerOctave, 3 * StepsPerOctave);
  // The loops leave -120..119, which keeps the table index in 0..239. Base 1000 with offset 180
  // becomes 2000 with offset 60, and the table then gives 2828.
  while (offset < -StepsPerOctave) {
    frequency /= 2;
    offset += StepsPerOctave;
  }
  while (offset >= StepsPerOctave) {
    frequency *= 2;
    offset -= StepsPerOctave;
  }
  frequency = frequency * Semitones()[offset + StepsPerOctave] / 65536;
  return static_cast<int>(std::clamp<int64_t>(frequency, 100, 8000));
}

int MidiNoteToPitch(int note) {
  int n = note & 0x7F;
  double frequency = std::floor(4400.0 * std::exp2((n - 69) / 12.0));
  return static_cast<int>(std::clamp(frequency, 100.0, 32000.0));
}

}  // namespace snv
