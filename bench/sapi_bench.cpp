#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "engine/sapi/OutputRing.h"

namespace {

// Audio through the output ring: one writer, one reader, as the speak thread
// and the worker share it. Bytes per second of PCM moved.
void BM_OutputRingThroughput(benchmark::State& state) {
  const auto entry = static_cast<uint32_t>(state.range(0));
  const std::string audio(entry, '\x5A');
  constexpr int EntriesPerRun = 512;
  snv::OutputRing ring;
  for (auto _ : state) {
    std::thread writer([&] {
      for (int i = 0; i < EntriesPerRun; ++i) ring.Put(snv::RingAudio, audio.data(), entry, [] { return true; });
    });
    for (int taken = 0; taken < EntriesPerRun;) {
      snv::OutputRing::Entry e;
      if (!ring.Peek(e)) {
        ring.WaitData(10);
        continue;
      }
      benchmark::DoNotOptimize(e.payload[0]);
      ring.Consume(e);
      ++taken;
    }
    writer.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * EntriesPerRun * entry);
}
BENCHMARK(BM_OutputRingThroughput)->Arg(4096)->Arg(65536)->Arg(1 << 20)->UseRealTime();

}  // namespace
