/*
 * Reads and writes a pool whose units may be PCM segments, keeping their sample bytes in one
 * shared buffer. Loading runs the base pool first so that the units exist, then copies WAV0 and
 * has the segments point into that copy. Storing goes the other way: offsets are assigned, the
 * base pool writes the units with them, and the bytes follow in the same order. Outcomes are
 * reported as 1 or 0, with the reason in lastStatus.
 */
#include "engine/signal/PcmPool.h"

#include <new>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"
#include "engine/prosody/ModelChunks.h"

namespace snv {

namespace {

CMSegObject* CreatePcmPool() { return new (std::nothrow) CpcmMSegPool(); }

constexpr size_t TotalSize = 4;

int Fail(int status) {
  lastStatus = status;
  return 0;
}

CpcmMSegSegment* AsPcmSegment(CMSegSegment* unit) {
  return unit != nullptr && unit->IsKindOf(CpcmMSegSegment::classRecord.name) ? static_cast<CpcmMSegSegment*>(unit)
                                                                              : nullptr;
}

}  // namespace

const ClassRecord CpcmMSegPool::classRecord = {"snv::CpcmMSegPool", sizeof(CpcmMSegPool), CreatePcmPool,
                                               &CMSegPool::classRecord};

CpcmMSegPool::~CpcmMSegPool() = default;

const ClassRecord* CpcmMSegPool::GetClassRecord() const { return &classRecord; }

int CpcmMSegPool::Load(ChunkNode& chunk) {
  sampleArea_.clear();
  if (!CMSegPool::Load(chunk)) return 0;
  ChunkNode* wav0 = chunk.FindChild(ChunkIdWAV0);
  int ok = 0;
  if (wav0 != nullptr && !wav0->IsContainer() && wav0->Data().Length() >= TotalSize) {
    try {
      const uint8_t* data = wav0->Data().Data();
      // The segments keep raw pointers into this vector after binding, so it must not be resized
      // or reassigned while they are still bound to it.
      sampleArea_.assign(data, data + wav0->Data().Length());
      ok = BindSegments();
    } catch (const std::bad_alloc&) {
      lastStatus = StatusNoMemory;
    }
  } else {
    lastStatus = StatusBadData;
  }
  if (!ok) {
    // The status is saved before the cleanup calls and put back after them; a failure that left no
    // negative status is reported as StatusBadData.
    int status = lastStatus < 0 ? lastStatus : StatusBadData;
    sampleArea_.clear();
    SetUnitCount(0);
    lastStatus = status;
    return 0;
  }
  lastStatus = StatusOk;
  return 1;
}

// The total at the area's start is not trusted: each segment's bytes are
// checked against the bytes that are really there.
int CpcmMSegPool::BindSegments() {
  const uint8_t* samples = sampleArea_.data() + TotalSize;
  size_t length = sampleArea_.size() - TotalSize;
  for (size_t slot = 0; slot < UnitCount(); ++slot) {
    CpcmMSegSegment* segment = AsPcmSegment(Unit(slot));
    // Units that are not PCM segments are passed over; the first segment that cannot be bound
    // fails the whole load.
    if (segment != nullptr && !segment->BindSamples(samples, length)) return 0;
  }
  return 1;
}

int CpcmMSegPool::Store(ChunkNode& chunk) {
  uint32_t total = 0;
  // Must precede the base Store, because each segment writes its sampleOffset_ into PCM0 there.
  if (!LayOutSamples(total)) return 0;
  if (!CMSegPool::Store(chunk)) return 0;
  return StoreSampleArea(chunk, total);
}

int CpcmMSegPool::LayOutSamples(uint32_t& total) {
  uint64_t running = 0;
  for (size_t slot = 0; slot < UnitCount(); ++slot) {
    CpcmMSegSegment* segment = AsPcmSegment(Unit(slot));
    if (segment == nullptr) continue;
    if (!segment->Attached()) return Fail(StatusBadData);
    if (!segment->HasSamples()) {
      segment->sampleOffset_ = CpcmMSegSegment::NoSamples;
      continue;
    }
    // The 64-bit sum cannot wrap, and the limit keeps real offsets distinct from NoSamples.
    // Segments of 100 and 50 bytes get offsets 0 and 100, and the total is 150.
    if (running + segment->StoredByteCount() >= CpcmMSegSegment::NoSamples) return Fail(StatusOutOfRange);
    segment->sampleOffset_ = static_cast<uint32_t>(running);
    running += segment->StoredByteCount();
  }
  total = static_cast<uint32_t>(running);
  return 1;
}

int CpcmMSegPool::StoreSampleArea(ChunkNode& chunk, uint32_t total) const {
  try {
    std::vector<uint8_t> area(TotalSize);
    area.reserve(TotalSize + size_t{total});
    StoreU32(area.data(), total);
    for (size_t slot = 0; slot < UnitCount(); ++slot) {
      const CpcmMSegSegment* segment = AsPcmSegment(Unit(slot));
      // Skips the same segments in the same order as LayOutSamples; otherwise the bytes would not
      // land at the offsets already stored.
      if (segment == nullptr || !segment->HasSamples()) continue;
      area.insert(area.end(), segment->Samples(), segment->Samples() + segment->StoredByteCount());
    }
    if (!AddLeaf(chunk, ChunkIdWAV0, area)) return Fail(StatusNoMemory);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  lastStatus = StatusOk;
  return 1;
}

}  // namespace snv
