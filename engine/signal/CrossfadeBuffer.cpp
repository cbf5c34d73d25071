/*
 * Mixes pieces of sound into a buffer by weighting the old content against the new at each
 * position. Reset sets the format, the fade shape and the starting length; Mix then checks the
 * windows, grows the buffer and either copies the source or blends it with the weights from
 * OldWeight. The checks come before any change, so a refused call leaves the samples untouched.
 */
#include "engine/signal/CrossfadeBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/framework/Status.h"
#include "engine/signal/PcmSamples.h"

namespace snv {

namespace {

// Entry 64 is 128 x (1 - 0.7071) = 37.49, stored as 37; entry 255 comes to 255.99 and is stored as
// 255.
std::array<uint8_t, 256> MakeRaisedCosine() {
  std::array<uint8_t, 256> table{};
  // The nudge keeps w[128] at 128: cos(pi / 2) is not quite 0 in floating
  // point, and no other entry lies that close to an integer.
  for (int j = 0; j < 256; ++j) {
    double w = std::floor(128.0 * (1.0 - std::cos(std::numbers::pi * j / 256.0)) + 1e-9);
    table[j] = static_cast<uint8_t>(std::min(255.0, w));
  }
  return table;
}

}  // namespace

const std::array<uint8_t, 256>& CrossfadeBuffer::RaisedCosine() {
  // Built on the first call and shared by all buffers from then on.
  static const std::array<uint8_t, 256> table = MakeRaisedCosine();
  return table;
}

void CrossfadeBuffer::Reset(uint32_t length, bool eightBit, Shape shape) {
  eightBit_ = eightBit;
  shape_ = shape;
  // Silence() depends on eightBit_, so the format has to be set first.
  samples_.assign(length, Silence());
}

int CrossfadeBuffer::ShapeAt(int j) const { return shape_ == Shape::Linear ? j : RaisedCosine()[j]; }

// The old content's weight falls from 255 to 0 over the fade-in and rises again over the fade-out.
// With a fade-in over [100, 200), position 150 gives j = 127 and a linear weight of 128. An empty
// window is skipped by its own comparison, so there is no division by zero, and j stays below 255,
// within the table.
int CrossfadeBuffer::OldWeight(uint32_t i, const Windows& w) const {
  if (i < w.inFrom) return 255;
  if (i < w.inTo) return 255 - ShapeAt(static_cast<int>(uint64_t{i - w.inFrom} * 255 / (w.inTo - w.inFrom)));
  if (!w.fadeOut || i < w.outFrom) return 0;
  if (i < w.outTo) return ShapeAt(static_cast<int>(uint64_t{i - w.outFrom} * 255 / (w.outTo - w.outFrom)));
  return 255;
}

// Only positions covered by the source are written, even where a window reaches further.
template <class Format>
void CrossfadeBuffer::Blend(uint32_t position, std::span<const int16_t> source, const Windows& windows) {
  for (uint32_t k = 0; k < source.size(); ++k) {
    uint32_t i = position + k;
    samples_[i] = static_cast<int16_t>(Format::Blend(samples_[i], source[k], OldWeight(i, windows)));
  }
}

int CrossfadeBuffer::Mix(uint32_t position, std::span<const int16_t> source, uint32_t inFrom, uint32_t inTo,
                         uint32_t outFrom, uint32_t outTo) {
  bool replace = inFrom == 0 && inTo == 0 && outFrom == 0 && outTo == 0;
  bool fadeOut = outFrom != 0 || outTo != 0;
  if (inTo < inFrom || (fadeOut && (outFrom < inFrom || outFrom < inTo || outTo < outFrom))) {
    lastStatus = StatusBadArgument;
    return 0;
  }
  // Computed in 64 bits, so that a large position cannot wrap around and slip past the range check
  // below.
  uint64_t needed = std::max<uint64_t>(samples_.size(), uint64_t{position} + source.size());
  if (inTo > needed || outTo > needed || needed > UINT32_MAX) {
    lastStatus = StatusOutOfRange;
    return 0;
  }
  // A gap before the source becomes silence: 30 samples at position 120 of a 100-sample buffer
  // make it 150 long, with 100..119 silent.
  if (needed > samples_.size()) samples_.resize(needed, Silence());

  if (replace) {
    std::copy(source.begin(), source.end(), samples_.begin() + position);
  } else if (eightBit_) {
    Blend<Unsigned8Samples>(position, source, {inFrom, inTo, outFrom, outTo, fadeOut});
  } else {
    Blend<Linear16Samples>(position, source, {inFrom, inTo, outFrom, outTo, fadeOut});
  }
  lastStatus = StatusOk;
  return 1;
}

}  // namespace snv
