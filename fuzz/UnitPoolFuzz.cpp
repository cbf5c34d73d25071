// The unit pool loader (header, index tables, rule units, units) on every
// MSEG chunk of an arbitrary container. Besides not reading outside its
// bytes: a pool that loads answers lookups and a selection run over phones
// taken from the input, and stores into chunks that load and store again
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/prosody/MSegPool.h"

namespace {

class PhonesView final : public snv::UnitView {
 public:
  PhonesView(const uint8_t* phones, size_t count) : phones_(phones), count_(count) {}
  void Release() override {}
  int SegmentCount() const override { return static_cast<int>(count_); }
  uint8_t Phone(int segment) const override {
    if (segment < 0 || static_cast<size_t>(segment) >= count_) std::abort();  // the run stays inside
    return phones_[segment];
  }
  void AddEntry(int segment, uint16_t unitClass, uint16_t, uint16_t, uint16_t, uint16_t) override {
    if (segment < 0 || static_cast<size_t>(segment) >= count_ || unitClass > 1) std::abort();
  }

 private:
  const uint8_t* phones_;
  size_t count_;
};

std::vector<uint8_t> Stored(snv::CMSegPool& pool) {
  snv::ChunkNode chunk(snv::MakeChunkId("MSEG"), true);
  std::vector<uint8_t> bytes;
  if (!pool.Store(chunk) || !snv::SerializeChunk(chunk, false, bytes)) std::abort();
  return bytes;
}

void Exercise(snv::ChunkNode& mseg, const uint8_t* data, size_t size) {
  snv::ModelPtr<snv::CMSegPool> pool(new snv::CMSegPool());
  pool->Prepare(&snv::CMSegSegment::classRecord, nullptr, nullptr);
  if (!pool->Load(mseg)) return;
  for (size_t i = 0; i + 1 < size && i < 64; ++i)
    for (int unitClass = 0; unitClass < 3; ++unitClass) pool->FindUnit(unitClass, data[i], data[i + 1]);
  PhonesView view(data, size < 256 ? size : 256);
  pool->Run(view);

  snv::ChunkNode stored(snv::MakeChunkId("MSEG"), true);
  if (!pool->Store(stored)) return;  // e.g. a rule list too long to write
  snv::ModelPtr<snv::CMSegPool> again(new snv::CMSegPool());
  again->Prepare(&snv::CMSegSegment::classRecord, nullptr, nullptr);
  if (!again->Load(stored)) std::abort();
  std::vector<uint8_t> first, second = Stored(*again);
  if (!snv::SerializeChunk(stored, false, first) || first != second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::Container container;
  if (!container.LoadBytes(data, size)) return 0;
  snv::ChunkNode& root = container.Root();
  for (size_t i = 0; i < root.ChildCount(); ++i)
    if (root.Child(i)->Id() == snv::MakeChunkId("MSEG")) Exercise(*root.Child(i), data, size);
  return 0;
}
