#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/signal/effects/EffectManager.h"

// Effect chains built from texts, fed with 16-bit or 8-bit PCM made in
// code, and the signals the golden tests feed them.

namespace snv::effecttest {

using Samples = std::vector<int32_t>;  // interleaved, one value per sample

inline std::unique_ptr<EffectManager> Chain(const std::string& text, uint32_t rate, uint32_t channels = 1,
                                            uint32_t bits = 16) {
  auto manager = std::make_unique<EffectManager>();
  manager->SetFormat(bits, rate, channels);
  manager->ApplyText(text);
  return manager;
}

inline std::vector<uint8_t> ToPcm(const Samples& samples, uint32_t bits) {
  std::vector<uint8_t> pcm;
  for (int32_t s : samples) {
    if (bits == 8) {
      pcm.push_back(static_cast<uint8_t>(s));
    } else {
      auto u = static_cast<uint16_t>(static_cast<int16_t>(s));
      pcm.push_back(static_cast<uint8_t>(u & 0xFF));
      pcm.push_back(static_cast<uint8_t>(u >> 8));
    }
  }
  return pcm;
}

inline Samples FromPcm(const std::vector<uint8_t>& pcm, uint32_t bits) {
  Samples samples;
  if (bits == 8) {
    for (uint8_t b : pcm) samples.push_back(b);
    return samples;
  }
  for (size_t i = 0; i + 1 < pcm.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(pcm[i] | (pcm[i + 1] << 8))));
  return samples;
}

// The samples (16-bit signed, or 8-bit as their unsigned bytes) through the
// chain.
inline Samples Through(EffectManager& manager, const Samples& samples) {
  uint32_t bits = manager.Format().bits;
  std::vector<uint8_t> pcm = ToPcm(samples, bits);
  manager.ProcessPcm(pcm.data(), static_cast<uint32_t>(pcm.size()));
  return FromPcm(pcm, bits);
}

inline Samples Impulse(size_t frames, int32_t amplitude, size_t at = 0) {
  Samples s(frames, 0);
  if (at < frames) s[at] = amplitude;
  return s;
}

inline Samples Sine(size_t frames, double frequency, double rate, double amplitude) {
  Samples s(frames);
  for (size_t i = 0; i < frames; ++i)
    s[i] = static_cast<int32_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
  return s;
}

// Two channels from one: the same samples left and right, or left and right
// given.
inline Samples Interleave(const Samples& left, const Samples& right) {
  Samples s;
  for (size_t i = 0; i < left.size(); ++i) {
    s.push_back(left[i]);
    s.push_back(right[i]);
  }
  return s;
}

inline Samples Channel(const Samples& interleaved, size_t channel) {
  Samples s;
  for (size_t i = channel; i < interleaved.size(); i += 2) s.push_back(interleaved[i]);
  return s;
}

// The largest absolute sample of [from, to).
inline int32_t Peak(const Samples& s, size_t from, size_t to) {
  int32_t peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

// The effect at `index` of the manager's chain as its own type.
template <typename Effect>
Effect& EffectAt(const EffectManager& manager, size_t index = 0) {
  return dynamic_cast<Effect&>(manager.Chain()->Effect(index));
}

}  // namespace snv::effecttest
