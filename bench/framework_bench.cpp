// The framework's hot paths: the engine heap under the allocation pattern of
// a speak request, and writing and reading unit streams.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/framework/Heap.h"
#include "engine/framework/Records.h"
#include "engine/framework/Unit.h"

namespace snv {
namespace {

// Three loops time heap blocks, stream appends and unit round trips, with the benchmark argument
// as the number of blocks, records or units per iteration. The heap is kept across iterations,
// whereas streams and the unit writer are made afresh inside the timed loop, so their construction
// and growth count. In the unit benchmark the bytes flushed by the writer are walked by the reader
// in the same iteration.
void BM_HeapSmallBlocks(benchmark::State& state) {
  Heap heap;
  std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Sizes cycle through seven steps from 16 to 160 bytes: i = 6 gives 16 + 144.
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = heap.Allocate(16 + (i % 7) * 24);
    // Even indices go first, so halfway through, freed and live blocks alternate in allocation
    // order.
    for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) heap.Free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeapSmallBlocks)->Arg(64)->Arg(1024);

void BM_StreamGrowth(benchmark::State& state) {
  // Eleven letters and the closing zero make 12 bytes, the factor used for the byte count below.
  const char record[12] = "abcdefghijk";
  for (auto _ : state) {
    Stream s(0, Stream::DefaultGrowth);
    for (int i = 0; i < state.range(0); ++i) s.Write(record, sizeof record);
    benchmark::DoNotOptimize(s.Data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 12);
}
BENCHMARK(BM_StreamGrowth)->Arg(100)->Arg(10000);

void BM_UnitWriteAndRead(benchmark::State& state) {
  for (auto _ : state) {
    UnitWriter w;
    Stream out;
    for (int i = 0; i < state.range(0); ++i) {
      // Words of five characters, one apart: word 2 starts at offset 12.
      rec::AddOffsetLength(w, rec::MsgWord, i * 6, 5);
      rec::AddVM(w, rec::VMSpeed, 0, 100);
      w.AppendData("wordy", 5);
      w.FlushUnit(out);
    }
    size_t records = 0;
    for (UnitReader u(out.Data(), out.Length()); !u.Empty(); u.NextUnit()) {
      Record r;
      for (bool more = u.FirstRecord(r); more; more = u.NextRecord(r)) ++records;
    }
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnitWriteAndRead)->Arg(220);

}  // namespace
}  // namespace snv
