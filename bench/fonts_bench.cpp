// Reading speech fonts: the chunk tree of a font with many components and
// large leaves, and the scan the engine makes of every font at start-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/FontScanner.h"
#include "engine/fonts/FontWriter.h"

namespace snv {
namespace {

// n components of `leafBytes` each, and one voice requiring them all.
std::vector<uint8_t> SampleFont(int n, uint32_t leafBytes) {
  FontWriter font({2026, 12, 18, 11, 30});
  std::vector<FontWriter::Requirement> requires_;
  for (int i = 0; i < n; ++i) {
    Uuid uuid = MakeTestUuid(static_cast<uint8_t>(1 + i % 250), static_cast<uint8_t>(i / 250 + 1));
    FontWriter::AddComponent(font.Body(), MakeChunkId("AUFX"), uuid, "Effekt",
                             std::vector<uint8_t>(leafBytes, static_cast<uint8_t>(i)));
    requires_.push_back({MakeChunkId("AUFX"), uuid});
  }
  FontWriter::AddVoice(font.Body(), MakeTestUuid(0xF1), "Sonvel Anna", "anna", FlagFemale | FlagAdult, requires_);
  return font.Bytes();
}

void BM_ContainerLoad(benchmark::State& state) {
  std::vector<uint8_t> bytes = SampleFont(static_cast<int>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  for (auto _ : state) {
    Container container;
    benchmark::DoNotOptimize(container.LoadBytes(bytes.data(), bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ContainerLoad)->Args({16, 64 * 1024})->Args({500, 256});

void BM_FontScan(benchmark::State& state) {
  std::vector<uint8_t> bytes = SampleFont(static_cast<int>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  for (auto _ : state) {
    MemorySource source(bytes.data(), bytes.size());
    std::vector<CatalogueEntry> entries;
    benchmark::DoNotOptimize(ScanFontSource(source, entries));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FontScan)->Args({16, 64 * 1024})->Args({500, 256});

}  // namespace
}  // namespace snv
