// Rendering one second of voiced speech as MSeg2Audio does it: twenty
// segments of 50 ms, each a fresh copy of a recorded voiced segment (twelve
// pulses of 100 Hz at 44.1 kHz) rendered at a new pitch into the pending
// PCM. Against it, a plain copy of the same number of bytes: the limit no
// renderer can beat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/signal/SegmentRenderer.h"

namespace snv {
namespace {

constexpr uint16_t Rate = 44100;
constexpr int NaturalPeriod = 441;
constexpr int PeriodCount = 12;
constexpr int SegmentsPerSecond = 20;

struct VoicedRecording {
  VoicedRecording() {
    for (int i = 0; i < NaturalPeriod * PeriodCount; ++i) {
      double j = i % NaturalPeriod;
      double ring = std::exp(-j / 60.0) * std::cos(2.0 * std::numbers::pi * j * 700.0 / Rate);
      auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lround(20000.0 * ring)));
      bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
      bytes.push_back(static_cast<uint8_t>(sample >> 8));
    }
    for (int k = 1; k < PeriodCount; ++k) marks.push_back(static_cast<uint16_t>(k * NaturalPeriod));
  }

  RenderSegment Clone(uint16_t pitch) const {
    RenderSegment segment;
    segment.samples = bytes.data();
    segment.sampleBytes = static_cast<uint32_t>(bytes.size());
    segment.rate = Rate;
    segment.end = static_cast<uint16_t>(bytes.size() / 2);
    segment.marks = marks;
    segment.pitchStart = pitch;
    segment.pitchEnd = static_cast<uint16_t>(pitch + 100);
    segment.volumeStart = 0;
    segment.volumeEnd = -30;
    segment.targetDuration = 10000 / SegmentsPerSecond;
    segment.roughness = 200;
    return segment;
  }

  std::vector<uint8_t> bytes;
  std::vector<uint16_t> marks;
};

class PendingPcm : public SegmentSink {
 public:
  explicit PendingPcm(RenderContext& context) : SegmentSink(context) {}
  int Append(bool, PcmBlock& block, void*) override {
    pcm.insert(pcm.end(), block.begin(), block.end());
    return 0;
  }
  std::vector<uint8_t> pcm;
};

void BM_RenderVoicedSecond(benchmark::State& state) {
  VoicedRecording recording;
  RenderContext context;
  PendingPcm pending(context);
  pending.pcm.reserve(4 * Rate);
  size_t samples = 0;
  for (auto _ : state) {
    pending.pcm.clear();
    for (int s = 0; s < SegmentsPerSecond; ++s) {
      RenderSegment segment = recording.Clone(static_cast<uint16_t>(state.range(0)));
      if (!RenderPcmSegment(segment, pending, nullptr)) state.SkipWithError("render failed");
    }
    samples += pending.pcm.size() / 2;
    benchmark::DoNotOptimize(pending.pcm.data());
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
// 80 Hz stretches every period's middle; 200 Hz cross-fades head into tail.
BENCHMARK(BM_RenderVoicedSecond)->Arg(800)->Arg(2000);

void BM_CopyVoicedSecond(benchmark::State& state) {
  std::vector<uint8_t> second(2 * Rate, 0x5A);
  std::vector<uint8_t> pcm;
  pcm.reserve(second.size());
  size_t samples = 0;
  for (auto _ : state) {
    pcm.clear();
    pcm.insert(pcm.end(), second.begin(), second.end());
    samples += pcm.size() / 2;
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyVoicedSecond);

}  // namespace
}  // namespace snv
