// Tracing long texts: the unit dumps of a module written into a trace file
// up to 50 MB, and into memory up to the heap's largest block. Time per
// byte stays the same as the trace grows (linear time), and the engine
// heap holds what the trace needs at most once or twice over (linear
// memory; constant for a file, which is written as the trace goes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>

#include "engine/framework/Base.h"
#include "engine/framework/Heap.h"
#include "engine/framework/Records.h"
#include "engine/framework/Trace.h"
#include "engine/framework/Unit.h"

namespace snv {
namespace {

class DumpingModule : public Base {
 public:
  DumpingModule() : Base(nullptr) {}
  int Process(const uint8_t*, uint32_t) override { return 1; }
};

// A stream of word units as PreParserBase sends them, some 20 KB of trace.
void WordUnits(Stream& units) {
  UnitWriter w;
  for (int i = 0; i < 100; ++i) {
    rec::AddOffsetLength(w, rec::MsgWord, i * 6, 5);
    rec::AddVM(w, rec::VMSpeed, 0, 100);
    w.AppendData("Worte", 5);
    w.FlushUnit(units);
  }
}

uint64_t HeapBytes() {
  uint64_t bytes = 0;
  for (const Heap::ArenaInfo& arena : Heap::Engine().Arenas()) bytes += arena.size;
  return bytes;
}

// Dumps the units until the trace file has grown by the wanted bytes.
uint64_t TraceUntil(uint64_t wanted, std::FILE* file, const Stream& units) {
  DumpingModule module;
  uint64_t written = 0;
  while (written < wanted) {
    module.Dump(units.Data(), units.Length());
    written = static_cast<uint64_t>(std::ftell(file));
  }
  return written;
}

void BM_TraceIntoFile(benchmark::State& state) {
  Stream units;
  WordUnits(units);
  uint64_t wanted = static_cast<uint64_t>(state.range(0)) << 20;
  uint64_t bytes = 0, heapBefore = HeapBytes(), heapPeak = 0;
  for (auto _ : state) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
      state.SkipWithError("no temporary file");
      return;
    }
    TraceStartInto(file, TraceLevelFull);
    bytes += TraceUntil(wanted, file, units);
    state.PauseTiming();
    uint64_t heap = HeapBytes();
    heapPeak = heap > heapPeak ? heap : heapPeak;
    state.ResumeTiming();
    TraceStop();
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["heap_growth_MiB"] = static_cast<double>(heapPeak - heapBefore) / (1 << 20);
}
BENCHMARK(BM_TraceIntoFile)->Arg(5)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// In memory the whole trace stays in the trace stream, which grows
// geometrically up to the heap's largest block.
void BM_TraceIntoMemory(benchmark::State& state) {
  Stream units;
  WordUnits(units);
  DumpingModule module;
  TraceStartInMemory(TraceLevelFull);
  module.Dump(units.Data(), units.Length());
  uint64_t perDump = TraceTake().size();
  TraceStop();
  uint64_t dumps = (static_cast<uint64_t>(state.range(0)) << 20) / perDump;
  uint64_t bytes = 0, heapBefore = HeapBytes(), heapPeak = 0;
  for (auto _ : state) {
    TraceStartInMemory(TraceLevelFull);
    for (uint64_t i = 0; i < dumps; ++i) module.Dump(units.Data(), units.Length());
    state.PauseTiming();
    uint64_t heap = HeapBytes();
    heapPeak = heap > heapPeak ? heap : heapPeak;
    state.ResumeTiming();
    bytes += TraceTake().size();
    TraceStop();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // The arenas the trace stream left behind it, per byte of trace.
  state.counters["heap_per_trace_byte"] =
      static_cast<double>(heapPeak - heapBefore) / static_cast<double>(dumps * perDump);
}
BENCHMARK(BM_TraceIntoMemory)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snv
