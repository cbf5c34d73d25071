/*
 * Manages the data of a recorded unit: parsing and writing PCM0, locating its samples, converting
 * them and copying the unit. After Load the segment has offsets but no sample pointer until
 * BindSamples supplies the area. From then on samples_ refers either to that outside area or to
 * ownSamples_, which Convert and SetSamples fill. The mutators build their new data in locals and
 * commit only once nothing more can fail, and most methods leave their result in lastStatus.
 */
#include "engine/signal/PcmSegment.h"

#include <algorithm>
#include <new>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"
#include "engine/prosody/ModelChunks.h"

namespace snv {

namespace {

CMSegObject* CreatePcmSegment() { return new (std::nothrow) CpcmMSegSegment(); }

int Fail(int status) {
  lastStatus = status;
  return 0;
}

int Succeed() {
  lastStatus = StatusOk;
  return 1;
}

}  // namespace

const ClassRecord CpcmMSegSegment::classRecord = {"snv::CpcmMSegSegment", sizeof(CpcmMSegSegment),
                                                  CreatePcmSegment, &CMSegSegment::classRecord};

CpcmMSegSegment::~CpcmMSegSegment() = default;

const ClassRecord* CpcmMSegSegment::GetClassRecord() const { return &classRecord; }

int CpcmMSegSegment::Load(ChunkNode& chunk) {
  // The base goes first because Kind(), tested below, belongs to the unit's own data. The fields
  // are then reset before the rule-list exit, so reloading an object as a rule list leaves no old
  // samples or marks behind.
  if (!CMSegSegment::Load(chunk)) return 0;
  samples_ = nullptr;
  ownSamples_.clear();
  marks_.clear();
  sampleOffset_ = 0;
  start_ = end_ = sampleCount_ = 0;
  hints_ = PcmSegmentHints();
  if (Kind() == KindRuleList) return Succeed();
  ChunkNode* pcm0 = chunk.FindChild(ChunkIdPCM0);
  if (pcm0 == nullptr || pcm0->IsContainer()) return Fail(StatusBadData);
  try {
    return LoadPcm0(*pcm0);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
}

int CpcmMSegSegment::LoadPcm0(const ChunkNode& pcm0) {
  PayloadReader reader = LeafReader(pcm0);
  // This one check covers the reads up to and including markCount: 4 bytes of offset plus fifteen
  // 16-bit fields make 34.
  if (reader.Remaining() < FixedPcm0Size) return Fail(StatusBadData);
  sampleOffset_ = reader.U32();
  start_ = reader.U16();
  end_ = reader.U16();
  sampleCount_ = reader.U16();
  SetSampleFormat(reader.U16());
  SetSampleRate(reader.U16());
  hints_.attr1 = reader.U16();
  hints_.attr2 = reader.U16();
  hints_.attr3 = reader.U16();
  hints_.gainOffset = reader.S16();
  hints_.splitA = reader.S16();
  hints_.splitB = reader.S16();
  hints_.fitAnchor = reader.U16();
  hints_.stretchAnchor = reader.U16();
  hints_.flags = reader.U16();
  uint16_t markCount = reader.U16();
  // Checked before the vector is allocated. Each mark takes two bytes, so 5 remaining bytes allow
  // at most 2 marks.
  if (reader.Remaining() / 2 < markCount) return Fail(StatusBadData);
  std::vector<uint16_t> marks(markCount);
  for (uint16_t& mark : marks) mark = reader.U16();
  // Coinciding split points would leave no distance between head and tail, so the default pair
  // replaces them.
  if (hints_.splitA == hints_.splitB) {
    hints_.splitA = EqualSplitA;
    hints_.splitB = EqualSplitB;
  }
  // The order matters: PlayableCount() subtracts in 16 bits and would wrap if start_ were above
  // end_. The marks are moved into the segment only after this passes.
  if (start_ > end_ || end_ > sampleCount_ || !MarksFit(marks, PlayableCount())) return Fail(StatusBadData);
  marks_ = std::move(marks);
  return Succeed();
}

// Takes marks relative to the playable start. With 100 playable samples, {10, 10, 99} fits, while
// {100} and {20, 10} do not. An empty list fits even an empty range.
bool CpcmMSegSegment::MarksFit(const std::vector<uint16_t>& marks, uint32_t playable) const {
  if (marks.size() > MaxSamples) return false;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] >= playable) return false;
    if (i > 0 && marks[i] < marks[i - 1]) return false;
  }
  return true;
}

int CpcmMSegSegment::BindSamples(const uint8_t* area, size_t areaLength) {
  // Cleared first, so a failed bind leaves the segment without samples instead of with a pointer
  // into an earlier area.
  samples_ = nullptr;
  if (Kind() == KindRuleList) return Succeed();
  uint32_t bytes = StoredBytes(SampleFormat(), sampleCount_);
  if (sampleOffset_ == NoSamples) return bytes == 0 ? Succeed() : Fail(StatusBadData);
  // The offset is compared first so that the subtraction cannot wrap. In an area of 1000 bytes,
  // offset 900 leaves room for 100 bytes; adding offset and size instead could overflow 32 bits.
  if (sampleOffset_ > areaLength || bytes > areaLength - sampleOffset_) return Fail(StatusBadData);
  samples_ = area + sampleOffset_;
  return Succeed();
}

uint32_t CpcmMSegSegment::StoredByteCount() const {
  // The segment's own buffer gives its exact size; for shared samples the size has to be worked
  // out from format and count.
  if (!ownSamples_.empty()) return static_cast<uint32_t>(ownSamples_.size());
  return samples_ != nullptr ? StoredBytes(SampleFormat(), sampleCount_) : 0;
}

const uint8_t* CpcmMSegSegment::PlayableSamples() const {
  if (samples_ == nullptr) return nullptr;
  return samples_ + StoredBytes(SampleFormat(), start_);
}

// With a null target this creates the copy and hands it to the caller; with an existing one it
// overwrites that object. Cloning a segment onto itself changes nothing.
CMSegSegment* CpcmMSegSegment::CloneInto(CMSegSegment* target) const {
  if (target == this) return target;
  const bool created = target == nullptr;
  if (created) target = new (std::nothrow) CpcmMSegSegment();
  if (target == nullptr) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  if (!target->IsKindOf(classRecord.name)) {
    lastStatus = StatusBadArgument;
    return nullptr;
  }
  auto* copy = static_cast<CpcmMSegSegment*>(target);
  try {
    copy->ownSamples_ = ownSamples_;
    copy->marks_ = marks_;
  } catch (const std::bad_alloc&) {
    if (created) copy->Destroy();
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  // A copy of owned samples must point into its own vector. Taking over the source's pointer would
  // leave it dangling once the source is destroyed or converted.
  copy->samples_ = ownSamples_.empty() ? samples_ : copy->ownSamples_.data();
  copy->start_ = start_;
  copy->end_ = end_;
  copy->sampleOffset_ = sampleOffset_;
  copy->sampleCount_ = sampleCount_;
  copy->hints_ = hints_;
  if (CMSegSegment::CloneInto(copy) == nullptr) {
    // Only an object created here is destroyed on failure; a target passed in still belongs to the
    // caller.
    if (created) copy->Destroy();
    return nullptr;
  }
  return copy;
}

// Reads samples_ and sampleCount_, so the converted samples must already be in place. Position
// 1000 going from 22050 to 11025 becomes 500 before snapping. The product of two 16-bit values
// fits 32 bits.
uint16_t CpcmMSegSegment::RescaledPosition(uint16_t position, uint16_t oldRate, uint16_t newRate) const {
  uint32_t scaled = uint32_t{position} * newRate / oldRate;
  uint32_t snapped = SnapToUpwardZeroCrossing(samples_, sampleCount_, SampleFormat(), scaled);
  return static_cast<uint16_t>(std::min<uint32_t>(snapped, 0xFFFF));
}

int CpcmMSegSegment::Convert(uint16_t rate, uint16_t format) {
  const uint16_t oldRate = SampleRate();
  if (rate == 0) rate = oldRate;
  // A segment already in the requested form returns here and goes on sharing its samples.
  if (format == SampleFormat() && rate == oldRate) return Succeed();
  StoredSamples source;
  source.bytes = samples_;
  source.byteCount = samples_ != nullptr ? StoredByteCount() : 0;
  source.format = SampleFormat();
  // Only the playable range is decoded, which is why the result starts at 0 and ends at its own
  // sample count. Marks and anchors are relative to start, so they stay valid without change when
  // the rate does not change.
  source.first = start_;
  source.count = PlayableCount();
  std::vector<uint8_t> converted;
  int status = DecodeAndResample(source, oldRate, rate, format, MaxSamples, converted);
  if (status != StatusOk) return Fail(status);
  std::vector<uint16_t> marks;
  try {
    // Copying the marks is the last step that can run out of memory. It is done before the swap so
    // that a failure leaves the segment untouched; the later sort and erase work in place.
    marks = marks_;
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }

  ownSamples_.swap(converted);
  samples_ = ownSamples_.data();
  sampleOffset_ = 0;
  start_ = 0;
  end_ = sampleCount_ = static_cast<uint16_t>(SamplesInBytes(format, static_cast<uint32_t>(ownSamples_.size())));
  SetSampleFormat(format);
  if (rate != oldRate) {
    hints_.fitAnchor = RescaledPosition(hints_.fitAnchor, oldRate, rate);
    hints_.stretchAnchor = RescaledPosition(hints_.stretchAnchor, oldRate, rate);
    for (uint16_t& mark : marks) mark = RescaledPosition(mark, oldRate, rate);
    // Snapping can swap close neighbours, and a shorter segment can push
    // the last marks out of its end.
    std::sort(marks.begin(), marks.end());
    // Restores the rule that marks lie below the playable count: with end_ at 500, {100, 480, 500}
    // loses its last entry. The search relies on the sort just done.
    marks.erase(std::lower_bound(marks.begin(), marks.end(), end_), marks.end());
    marks_.swap(marks);
    SetSampleRate(rate);
  }
  return Succeed();
}

uint16_t CpcmMSegSegment::NaturalDuration() const {
  if (SampleRate() == 0) return 0;
  // 11025 playable samples at 22050 give 500 ms. The result is capped at 65535 to fit the return
  // type.
  return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{PlayableCount()} * 1000 / SampleRate(), 0xFFFF));
}

int CpcmMSegSegment::SetSamples(const uint8_t* bytes, uint32_t byteLength, uint16_t rate, uint16_t format) {
  if (!Attached()) return Fail(StatusBadData);
  if (!IsKnownPcmFormat(format) || (bytes == nullptr && byteLength > 0)) return Fail(StatusBadArgument);
  uint32_t count = SamplesInBytes(format, byteLength);
  if (count > MaxSamples) return Fail(StatusBadArgument);
  std::vector<uint8_t> copy;
  std::vector<uint16_t> marks;
  try {
    // Both copies are finished before any member changes. The old buffer also lives until the
    // function returns, so bytes may point into the segment's present samples.
    copy.assign(bytes, bytes + StoredBytes(format, count));
    for (uint16_t mark : marks_)
      if (mark < count) marks.push_back(mark);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  ownSamples_.swap(copy);
  samples_ = ownSamples_.empty() ? nullptr : ownSamples_.data();
  marks_.swap(marks);
  start_ = 0;
  end_ = sampleCount_ = static_cast<uint16_t>(count);
  sampleOffset_ = 0;
  SetSampleRate(rate);
  SetSampleFormat(format);
  return Succeed();
}

int CpcmMSegSegment::SetSamples(const Stream& buffer, uint16_t rate, uint16_t format) {
  // A buffer without data is passed with length 0, which the pointer check accepts, so it sets an
  // empty segment instead of failing on a null pointer.
  return SetSamples(buffer.Data(), buffer.Data() != nullptr ? buffer.Length() : 0, rate, format);
}

int CpcmMSegSegment::SetPlayableRange(uint16_t start, uint16_t end) {
  // Marks keep their numbers when start moves, so they are tested against the new length. With a
  // last mark of 300, the range 100 to 500 is accepted, but 100 to 400 holds only 300 samples and
  // is refused.
  if (start > end || end > sampleCount_ || !MarksFit(marks_, uint32_t{end} - start)) return Fail(StatusOutOfRange);
  start_ = start;
  end_ = end;
  return Succeed();
}

int CpcmMSegSegment::SetMarks(const std::vector<uint16_t>& marks) {
  if (!MarksFit(marks, PlayableCount())) return Fail(StatusOutOfRange);
  try {
    marks_ = marks;
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  return Succeed();
}

int CpcmMSegSegment::Store(ChunkNode& chunk) {
  if (!CMSegSegment::Store(chunk)) return 0;
  if (Kind() == KindRuleList) return Succeed();
  try {
    PayloadWriter pcm0;
    // The field order must match LoadPcm0 exactly. The offset is the one the pool laid out just
    // before storing its units.
    pcm0.U32(sampleOffset_);
    pcm0.U16(start_);
    pcm0.U16(end_);
    pcm0.U16(sampleCount_);
    pcm0.U16(SampleFormat());
    pcm0.U16(SampleRate());
    pcm0.U16(hints_.attr1);
    pcm0.U16(hints_.attr2);
    pcm0.U16(hints_.attr3);
    pcm0.S16(hints_.gainOffset);
    pcm0.S16(hints_.splitA);
    pcm0.S16(hints_.splitB);
    pcm0.U16(hints_.fitAnchor);
    pcm0.U16(hints_.stretchAnchor);
    pcm0.U16(hints_.flags);
    // The cast loses nothing: MarksFit limits the count to MaxSamples, and the other changes to
    // the marks only remove some.
    pcm0.U16(static_cast<uint16_t>(marks_.size()));
    for (uint16_t mark : marks_) pcm0.U16(mark);
    if (!AddLeaf(chunk, ChunkIdPCM0, pcm0.Data())) return Fail(StatusNoMemory);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  return Succeed();
}

}  // namespace snv
