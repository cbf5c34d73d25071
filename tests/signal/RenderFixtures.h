#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/signal/SegmentRenderer.h"

// Segments for the renderer tests: sample storage and marks owned by the
// fixture, and a sink that keeps what it is handed.

namespace snv::signaltest {

class TestSegment {
 public:
  // 16-bit samples.
  TestSegment(const std::vector<int16_t>& samples, std::vector<uint16_t> marks, uint16_t rate)
      : marks_(std::move(marks)) {
    for (int16_t s : samples) {
      bytes_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
      bytes_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    Init(RenderSegment::Linear16, static_cast<uint16_t>(samples.size()), rate);
  }
  // 8-bit samples.
  TestSegment(std::vector<uint8_t> samples, std::vector<uint16_t> marks, uint16_t rate)
      : bytes_(std::move(samples)), marks_(std::move(marks)) {
    Init(RenderSegment::Unsigned8, static_cast<uint16_t>(bytes_.size()), rate);
  }
  TestSegment(const TestSegment&) = delete;
  TestSegment& operator=(const TestSegment&) = delete;

  RenderSegment segment;

 private:
  void Init(uint16_t format, uint16_t count, uint16_t rate) {
    segment.samples = bytes_.data();
    segment.sampleBytes = static_cast<uint32_t>(bytes_.size());
    segment.format = format;
    segment.rate = rate;
    segment.start = 0;
    segment.end = count;
    segment.marks = marks_;
  }

  std::vector<uint8_t> bytes_;
  std::vector<uint16_t> marks_;
};

class CollectingSink : public SegmentSink {
 public:
  explicit CollectingSink(RenderContext& context) : SegmentSink(context) {}

  struct Hook {
    bool first;
    size_t index;
  };

  void PeriodHook(bool first, size_t index, const PcmPeriod&) override { hooks.push_back({first, index}); }
  int Append(bool firstBlock, PcmBlock& block, void* sinkContext) override {
    firstFlags.push_back(firstBlock);
    contexts.push_back(sinkContext);
    blocks.push_back(block);
    return stopAfter != 0 && blocks.size() >= stopAfter ? 1 : 0;
  }

  // All blocks as one 16-bit sample sequence.
  std::vector<int> Samples16() const {
    std::vector<int> out;
    for (const PcmBlock& block : blocks) {
      for (size_t i = 0; i + 1 < block.size(); i += 2)
        out.push_back(static_cast<int16_t>(block[i] | block[i + 1] << 8));
    }
    return out;
  }
  std::vector<int> Samples8() const {
    std::vector<int> out;
    for (const PcmBlock& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
  }
  static std::vector<int> Block16(const PcmBlock& block) {
    std::vector<int> out;
    for (size_t i = 0; i + 1 < block.size(); i += 2) out.push_back(static_cast<int16_t>(block[i] | block[i + 1] << 8));
    return out;
  }

  std::vector<PcmBlock> blocks;
  std::vector<bool> firstFlags;
  std::vector<void*> contexts;
  std::vector<Hook> hooks;
  size_t stopAfter = 0;  // stop after this many blocks; 0 never
};

// Distinct values, so that every output sample shows where it came from.
inline std::vector<int16_t> Numbered(size_t count) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(static_cast<int>(i * 7 % 2000) - 1000);
  return samples;
}

inline std::vector<int> Ints(const std::vector<int16_t>& samples, size_t from, size_t to) {
  return std::vector<int>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                          samples.begin() + static_cast<std::ptrdiff_t>(to));
}

// A sine with upward zero crossings at every multiple of `period`.
inline std::vector<int16_t> Sine(size_t count, int period, int amplitude) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double phase = 2.0 * std::numbers::pi * static_cast<double>(i % static_cast<size_t>(period)) / period;
    samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
  }
  return samples;
}

// The lag of the strongest repetition: the first autocorrelation peak that
// comes within 5 % of the highest, over 2.5 to 25 ms.
inline int MeasuredPeriod(const std::vector<int>& x, int rate) {
  const int minLag = rate / 400;
  const int maxLag = rate / 40;
  std::vector<double> r(static_cast<size_t>(maxLag) + 2, 0.0);
  for (int lag = minLag; lag <= maxLag + 1; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < x.size(); ++i) {
      double a = x[i];
      double b = x[i + static_cast<size_t>(lag)];
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    r[static_cast<size_t>(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
  }
  double best = *std::max_element(r.begin(), r.end());
  for (int lag = minLag + 1; lag <= maxLag; ++lag) {
    double here = r[static_cast<size_t>(lag)];
    if (here >= 0.95 * best && here >= r[static_cast<size_t>(lag) - 1] && here >= r[static_cast<size_t>(lag) + 1]) {
      return lag;
    }
  }
  return 0;
}

// A voiced recording as a speaker's would look: one glottal pulse per period
// of `period` samples, ringing at `ring` of the rate and dying away.
inline std::vector<int16_t> PulseTrain(int period, int periods, double ring) {
  std::vector<int16_t> samples(static_cast<size_t>(period) * static_cast<size_t>(periods));
  for (size_t i = 0; i < samples.size(); ++i) {
    double j = static_cast<double>(i % static_cast<size_t>(period));
    double wave = std::exp(-j / 25.0) * std::cos(2.0 * std::numbers::pi * j * ring);
    samples[i] = static_cast<int16_t>(std::lround(20000.0 * wave));
  }
  return samples;
}

}  // namespace snv::signaltest
