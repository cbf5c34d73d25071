#pragma once

#include <cstdint>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/HeapArray.h"

// The low-frequency oscillator of the chorus and the phaser: one period in
// a table per channel (a sine for the left, a cosine for the right), run
// through by a cursor. The tables hold ten seconds, the period of the
// slowest oscillator (0.1 Hz).

namespace snv {

class LfoTable {
 public:
  static constexpr float MinFrequency = 0.1f;
  static constexpr float MaxFrequency = 100.0f;

  // Room for trunc(rate × 10) entries per channel (the right table for
  // stereo only); false without memory.
  bool Allocate(const EffectFormat& format);

  // One period of trunc(rate / frequency) entries: entry i is
  // trunc((offset + (wave(i) + 1) × span × 0.5) × 8192). The cursor goes
  // back to the first entry.
  void Build(float frequency, double offset, double span);

  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return static_cast<uint32_t>(left_.Size()); }
  uint32_t Cursor() const { return cursor_; }
  int32_t Left() const { return left_[cursor_]; }
  int32_t Right() const { return right_[cursor_]; }
  void Advance() {
    if (++cursor_ >= length_) cursor_ = 0;
  }

 private:
  HeapArray<int32_t> left_;
  HeapArray<int32_t> right_;
  uint32_t rate_ = 0;
  uint32_t length_ = 1;
  uint32_t cursor_ = 0;
};

}  // namespace snv
