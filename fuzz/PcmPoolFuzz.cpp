// The PCM pool loader (units with PCM0, the WAV0 sample area) on every
// MSEG chunk of an arbitrary container. Besides not reading outside its
// bytes: every segment of a pool that loads clones, converts to both
// output formats and reports its natural duration, and the pool stores
// into chunks that load and store again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/signal/PcmPool.h"

namespace {

std::vector<uint8_t> Serialized(const snv::ChunkNode& chunk) {
  std::vector<uint8_t> bytes;
  if (!snv::SerializeChunk(chunk, false, bytes)) std::abort();
  return bytes;
}

// Converted samples lie inside the segment's own buffer and its marks
// inside its range.
void CheckConverted(const snv::CpcmMSegSegment& segment) {
  if (segment.StoredByteCount() != snv::StoredBytes(segment.SampleFormat(), segment.SampleCount())) std::abort();
  for (uint16_t mark : segment.Marks())
    if (mark >= segment.PlayableCount()) std::abort();
}

void ExerciseSegment(const snv::CpcmMSegSegment& segment, uint16_t rate) {
  segment.NaturalDuration();
  for (uint16_t format : {snv::Linear16, snv::Unsigned8}) {
    snv::ModelPtr<snv::CMSegSegment> clone(segment.CloneInto(nullptr));
    if (!clone) std::abort();
    auto& copy = static_cast<snv::CpcmMSegSegment&>(*clone);
    if (copy.Convert(rate, format)) CheckConverted(copy);
  }
}

void Exercise(snv::ChunkNode& mseg, uint16_t rate) {
  snv::ModelPtr<snv::CpcmMSegPool> pool(new snv::CpcmMSegPool());
  pool->Prepare(&snv::CpcmMSegSegment::classRecord, nullptr, nullptr);
  if (!pool->Load(mseg)) return;
  for (size_t slot = 0; slot < pool->UnitCount(); ++slot) {
    snv::CMSegSegment* unit = pool->Unit(slot);
    if (unit != nullptr) ExerciseSegment(static_cast<snv::CpcmMSegSegment&>(*unit), rate);
  }
  snv::ChunkNode stored(snv::MakeChunkId("MSEG"), true);
  if (!pool->Store(stored)) return;
  snv::ModelPtr<snv::CpcmMSegPool> again(new snv::CpcmMSegPool());
  again->Prepare(&snv::CpcmMSegSegment::classRecord, nullptr, nullptr);
  if (!again->Load(stored)) std::abort();
  snv::ChunkNode storedAgain(snv::MakeChunkId("MSEG"), true);
  if (!again->Store(storedAgain) || Serialized(stored) != Serialized(storedAgain)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::Container container;
  if (!container.LoadBytes(data, size)) return 0;
  // The output rate from the input's last bytes: up, down and odd ratios.
  uint16_t rate = size >= 2 ? static_cast<uint16_t>(data[size - 1] << 8 | data[size - 2]) : 44100;
  snv::ChunkNode& root = container.Root();
  for (size_t i = 0; i < root.ChildCount(); ++i)
    if (root.Child(i)->Id() == snv::MakeChunkId("MSEG")) Exercise(*root.Child(i), rate);
  return 0;
}
