/*
 * Reads a unit from its chunk, keeps its parameters, copies it and writes it back, as the base for
 * units that carry a waveform. Loading clears the old mouth track and rules, then takes the kind
 * and either rule words or an old-form mouth track from BASE, and lets MTH0 replace that track.
 * The setters only record values, so Render here outputs nothing. Almost every call reports
 * through the shared lastStatus, which holds the outcome of the latest call only and must be read
 * before the next.
 */
#include "engine/prosody/MSegSegment.h"

#include <algorithm>
#include <new>

#include "engine/framework/Status.h"
#include "engine/prosody/ModelChunks.h"

namespace snv {

namespace {

CMSegObject* CreateSegment() { return new (std::nothrow) CMSegSegment(); }

constexpr uint32_t OldMouthEntrySize = 8;
// Shared by LoadBase and Store, which must skip and write the same number of fields for the count
// after them to line up.
constexpr int IgnoredBaseFields = 6;

int Fail(int status) {
  lastStatus = status;
  return 0;
}

uint16_t ClampToU16(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)); }

// An entry of the 8-byte form, whose byte 3 is always 0, as a 12-byte one.
MouthEntry FromOldEntry(const uint8_t old[OldMouthEntrySize], uint32_t index, uint32_t count) {
  MouthEntry entry;
  // Slot 3 repeats byte 0, since the old byte 3 carries no value.
  const uint8_t shape[8] = {old[0], old[1], old[2], old[0], old[4], old[5], old[6], old[7]};
  std::copy(shape, shape + 8, entry.shape);
  entry.flags = MouthEntry::FlagValid;
  entry.viseme = MouthEntry::NoViseme;
  entry.position = static_cast<uint8_t>(index * 100 / count);
  return entry;
}

MouthEntry ReadMouthEntry(PayloadReader& reader) {
  MouthEntry entry;
  reader.Bytes(entry.shape, sizeof entry.shape);
  entry.flags = reader.U8();
  entry.viseme = reader.U8();
  entry.position = reader.U8();
  entry.reserved = reader.U8();
  return entry;
}

// The leaf with this id; nullptr when absent. A container in its place is
// damage.
bool FindLeaf(ChunkNode& parent, ChunkId id, ChunkNode*& leaf) {
  leaf = parent.FindChild(id);
  return leaf == nullptr || !leaf->IsContainer();
}

}  // namespace

const ClassRecord CMSegSegment::classRecord = {"snv::CMSegSegment", sizeof(CMSegSegment), CreateSegment,
                                               &CMSegObject::classRecord};

CMSegSegment::~CMSegSegment() = default;

const ClassRecord* CMSegSegment::GetClassRecord() const { return &classRecord; }

int CMSegSegment::Load(ChunkNode& chunk) {
  try {
    mouthTrack_.clear();
    rules_.clear();
    ChunkNode* base = nullptr;
    ChunkNode* mth0 = nullptr;
    if (!FindLeaf(chunk, ChunkIdBASE, base) || base == nullptr) return Fail(StatusBadData);
    if (!FindLeaf(chunk, ChunkIdMTH0, mth0)) return Fail(StatusBadData);
    // The helpers have already set lastStatus when they return 0.
    if (!LoadBase(*base)) return 0;
    if (mth0 != nullptr && !LoadMouthTrack(*mth0)) return 0;
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::LoadBase(const ChunkNode& base) {
  PayloadReader reader = LeafReader(base);
  kind_ = reader.U16();
  if (kind_ == KindRuleList) {
    uint16_t n = reader.U16();
    // Checked before the resize, so a damaged count cannot cause a large allocation. With 10 bytes
    // left, 10 / 4 = 2 words fit and a count of 3 is refused; surplus bytes are tolerated.
    if (!reader.Ok() || reader.Remaining() / 4 < n) return Fail(StatusBadData);
    rules_.resize(n);
    for (RuleWord& word : rules_) word = reader.U32();
    return 1;
  }
  for (int i = 0; i < IgnoredBaseFields; ++i) reader.U16();
  uint16_t n = reader.U16();
  if (!reader.Ok() || reader.Remaining() / OldMouthEntrySize < n) return Fail(StatusBadData);
  bool usable = true;
  mouthTrack_.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t old[OldMouthEntrySize];
    reader.Bytes(old, sizeof old);
    usable = usable && old[3] == 0;
    mouthTrack_.push_back(FromOldEntry(old, i, n));
  }
  // One entry with a nonzero byte 3 discards the whole track, but the unit still loads.
  if (!usable) mouthTrack_.clear();
  return 1;
}

int CMSegSegment::LoadMouthTrack(const ChunkNode& mth0) {
  PayloadReader reader = LeafReader(mth0);
  uint16_t n = reader.U16();
  uint16_t entrySize = reader.U16();
  if (!reader.Ok()) return Fail(StatusBadData);
  if (entrySize != MouthEntry::Size) return 1;  // a form this engine does not know: the BASE track stays
  if (reader.Remaining() / MouthEntry::Size < n) return Fail(StatusBadData);
  std::vector<MouthEntry> track(n);
  bool usable = true;
  for (MouthEntry& entry : track) {
    entry = ReadMouthEntry(reader);
    usable = usable && (entry.flags & MouthEntry::FlagValid) != 0;
  }
  // An entry without FlagValid empties the track, and the empty track still replaces the one from
  // BASE.
  if (!usable) track.clear();
  mouthTrack_ = std::move(track);
  return 1;
}

CMSegSegment* CMSegSegment::CloneInto(CMSegSegment* target) const {
  // Remembered because only a unit made here may be destroyed on failure; a target passed in stays
  // the caller's. The attached flag is not copied, so a new clone can be put into a pool.
  const bool created = target == nullptr;
  if (created) target = new (std::nothrow) CMSegSegment();
  if (target == nullptr) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  try {
    target->mouthTrack_ = mouthTrack_;
    target->rules_ = rules_;
  } catch (const std::bad_alloc&) {
    if (created) target->Destroy();
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  target->pitchStart_ = pitchStart_;
  target->pitchEnd_ = pitchEnd_;
  target->volumeStart_ = volumeStart_;
  target->volumeEnd_ = volumeEnd_;
  target->targetDuration_ = targetDuration_;
  target->speed_ = speed_;
  target->sampleRate_ = sampleRate_;
  target->sampleFormat_ = sampleFormat_;
  target->kind_ = kind_;
  lastStatus = StatusOk;
  return target;
}

// The 0 comes with StatusOk, so only lastStatus tells an empty rendering from a failed one.
int CMSegSegment::Render(SegmentSink&, void*) {
  lastStatus = StatusOk;
  return 0;
}

int CMSegSegment::Convert(uint16_t rate, uint16_t format) {
  sampleRate_ = rate;
  sampleFormat_ = format;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetPitchRange(uint16_t start, uint16_t end) {
  pitchStart_ = start;
  pitchEnd_ = end == KeepPitchEnd ? start : end;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetVolumeRange(int16_t start, int16_t end) {
  volumeStart_ = start;
  volumeEnd_ = end == KeepVolumeEnd ? start : end;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetTargetDuration(uint16_t duration) {
  // speed_ is never 0, because it starts at 100 and SetSpeed refuses 0. At speed 50, a duration of
  // 60000 becomes 120000 and is clamped to 65535.
  targetDuration_ = ClampToU16(uint32_t{duration} * 100 / speed_);
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetSpeed(uint16_t speed) {
  if (speed == 0) return Fail(StatusOutOfRange);
  // Starting from speed 100, the order of the two setters does not matter: duration 500 and speed
  // 200 give 250 either way.
  targetDuration_ = ClampToU16(uint32_t{targetDuration_} * 100 / speed);
  speed_ = speed;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetRoughness(uint16_t roughness) {
  roughness_ = roughness;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::SetStereo(uint16_t stereo) {
  stereo_ = stereo;
  lastStatus = StatusOk;
  return 1;
}

int32_t CMSegSegment::ScaledNaturalLength() const {
  // The 64-bit product cannot overflow: speed 200 and length 2000000000 give 4000000000, which the
  // clamp then cuts to INT32_MAX.
  int64_t scaled = int64_t{speed_} * naturalLength_ / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

uint16_t CMSegSegment::NaturalDuration() const { return 0; }

int CMSegSegment::Attach() {
  // Nothing in this class clears the flag, so a unit belongs to one pool at most.
  if (attached_) return Fail(StatusBadData);
  attached_ = true;
  lastStatus = StatusOk;
  return 1;
}

int CMSegSegment::Store(ChunkNode& chunk) {
  // Both counts are stored as u16, so larger lists are refused before any chunk is added.
  if (rules_.size() > 0xFFFF || mouthTrack_.size() > 0xFFFF) return Fail(StatusOutOfRange);
  try {
    PayloadWriter base;
    base.U16(kind_);
    if (kind_ == KindRuleList) {
      base.U16(static_cast<uint16_t>(rules_.size()));
      for (RuleWord word : rules_) base.U32(word);
    } else {
      for (int i = 0; i < IgnoredBaseFields; ++i) base.U16(0);
      base.U16(0);  // the mouth track goes into MTH0
    }
    if (!AddLeaf(chunk, ChunkIdBASE, base.Data())) return Fail(StatusNoMemory);
    // Written for rule lists too, as Load reads MTH0 whatever the kind. An empty track needs no
    // chunk, because the zero count in BASE already loads as empty.
    if (!mouthTrack_.empty()) {
      PayloadWriter mth0;
      mth0.U16(static_cast<uint16_t>(mouthTrack_.size()));
      mth0.U16(MouthEntry::Size);
      for (const MouthEntry& entry : mouthTrack_) {
        mth0.Bytes(entry.shape, sizeof entry.shape);
        mth0.U8(entry.flags);
        mth0.U8(entry.viseme);
        mth0.U8(entry.position);
        mth0.U8(entry.reserved);
      }
      if (!AddLeaf(chunk, ChunkIdMTH0, mth0.Data())) return Fail(StatusNoMemory);
    }
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  lastStatus = StatusOk;
  return 1;
}

}  // namespace snv
