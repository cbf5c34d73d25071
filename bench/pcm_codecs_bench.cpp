// Decoding and resampling a segment's samples to the output format, as a
// clone is converted before every rendered microsegment: samples per
// second for each stored format, against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/signal/PcmCodecs.h"

namespace snv {
namespace {

constexpr uint32_t SegmentSamples = 4000;  // about 180 ms at 22050 Hz

const std::vector<uint8_t>& StoredSegment(uint16_t format) {
  static std::vector<uint8_t> stored[PcmFormatCount];
  if (stored[format].empty()) {
    std::vector<int16_t> voiced(SegmentSamples);
    for (uint32_t i = 0; i < SegmentSamples; ++i)
      voiced[i] = static_cast<int16_t>(8000 * std::sin(0.07 * i) + 3000 * std::sin(0.31 * i));
    stored[format] = EncodeSamples(voiced.data(), voiced.size(), format);
  }
  return stored[format];
}

// Arguments: stored format, source rate, target rate, output format.
void BM_DecodeAndResample(benchmark::State& state) {
  auto format = static_cast<uint16_t>(state.range(0));
  auto from = static_cast<uint32_t>(state.range(1));
  auto to = static_cast<uint32_t>(state.range(2));
  auto output = static_cast<uint16_t>(state.range(3));
  const std::vector<uint8_t>& bytes = StoredSegment(format);
  StoredSamples source{bytes.data(), bytes.size(), format, 0, SegmentSamples};
  std::vector<uint8_t> out;
  for (auto _ : state) {
    DecodeAndResample(source, from, to, output, 0xFFFF, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * SegmentSamples);
}
BENCHMARK(BM_DecodeAndResample)
    ->ArgNames({"format", "from", "to", "output"})
    ->Args({Linear16, 22050, 22050, Linear16})
    ->Args({Linear16, 22050, 44100, Linear16})
    ->Args({Linear16, 44100, 22050, Linear16})
    ->Args({Linear16, 22050, 44100, Unsigned8})
    ->Args({ALaw, 22050, 44100, Linear16})
    ->Args({MuLaw, 16000, 44100, Linear16})
    ->Args({ImaAdpcm, 22050, 44100, Linear16})
    ->Args({Log8, 22050, 44100, Linear16});

// The physical limit: copying the stored 16-bit bytes into a fresh buffer.
void BM_CopyStoredSamples(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = StoredSegment(Linear16);
  for (auto _ : state) {
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * SegmentSamples);
}
BENCHMARK(BM_CopyStoredSamples);

}  // namespace
}  // namespace snv
