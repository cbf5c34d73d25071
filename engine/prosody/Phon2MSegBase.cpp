#include "engine/prosody/Phon2MSegBase.h"

#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/framework/DataDumps.h"
#include "engine/framework/Microsegments.h"
#include "engine/framework/Records.h"
#include "engine/framework/Status.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/MSegPool.h"
#include "engine/prosody/MicrosegmentOutput.h"
#include "engine/prosody/ToneModel.h"
#include "engine/signal/EngineModelClasses.h"

namespace snv {

namespace {

// Where the short pool header (OPT0) holds the pool's identity: after 30
// bytes of name, 30 not read and the four header values.
constexpr uint32_t ShortHeaderUuidOffset = 70;

bool ShortHeaderKey(ChunkNode& chunk, Uuid& key) {
  const ChunkNode* opt0 = chunk.FindChild(ChunkIdOPT0);
  if (opt0 == nullptr || opt0->IsContainer() || opt0->Data().Length() < ShortHeaderUuidOffset + 16) return false;
  key = Uuid::FromBytes(opt0->Data().Data() + ShortHeaderUuidOffset);
  return true;
}

// The key of a model chunk: the 16 bytes of its UUID child. A pool with only
// the short header is keyed by the identity inside it. A chunk with neither,
// or with a key of zeros (which stands for "none current"), is refused.
int ReadModelKey(ChunkNode& chunk, Uuid& key) {
  const bool found =
      ReadComponentUuid(chunk, key) || (chunk.Id() == Phon2MSegBase::ChunkIdMSEG && ShortHeaderKey(chunk, key));
  if (!found || key.IsZero()) {
    lastStatus = StatusBadData;
    return 0;
  }
  return 1;
}

// An empty model of the engine's class for the chunk; pools are given the
// classes of their units and of their own models.
ModelPtr<CMSegObject> CreateModelFor(ChunkId id) {
  const ClassRecord* record = id == Phon2MSegBase::ChunkIdMSEG   ? &CMSegEnginePool::classRecord
                              : id == Phon2MSegBase::ChunkIdDURA ? &CMSegEngineDuration::classRecord
                                                                 : &CMSegEngineToBi::classRecord;
  ModelPtr<CMSegObject> model(CreateObject(record));
  if (model == nullptr) {
    lastStatus = StatusNoMemory;
    return model;
  }
  if (id == Phon2MSegBase::ChunkIdMSEG &&
      !static_cast<CMSegPool&>(*model).Prepare(&CMSegEngineSegment::classRecord, &CMSegEngineDuration::classRecord,
                                               &CMSegEngineToBi::classRecord))
    model.reset();
  return model;
}

}  // namespace

Phon2MSegBase::~Phon2MSegBase() = default;

const char* Phon2MSegBase::GetName() const { return "Phon2MSegBase"; }

void Phon2MSegBase::DumpState() { features_.DumpState(); }

// The units that go on unchanged keep their phonemes or text reference.
void Phon2MSegBase::DumpData(const uint8_t* data, uint32_t length) {
  if (StartsWithMicrosegmentRecord(data, length) && !IsTextReference(length))
    DumpMicrosegmentData(data, length);
  else
    DumpPhonemeData(data, length, TraceLevelUnits);
}

// A chunk whose key is held only activates that model again.
int Phon2MSegBase::LoadChunk(ChunkNode* chunk) {
  if (chunk == nullptr) return 0;
  const ChunkId id = chunk->Id();
  if (id != ChunkIdMSEG && id != ChunkIdDURA && id != ChunkIdTOBI) return PassChunk(chunk);
  Uuid key;
  if (!ReadModelKey(*chunk, key)) return 0;
  if (models_.Find(key) == nullptr && !LoadModel(*chunk, key)) return 0;
  return Activate(key);
}

// A model that fails to load is destroyed again.
int Phon2MSegBase::LoadModel(ChunkNode& chunk, const Uuid& key) {
  try {
    ModelPtr<CMSegObject> model = CreateModelFor(chunk.Id());
    if (model == nullptr || !model->Load(chunk)) return 0;
    return models_.Add(key, std::move(model));
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
}

// A pool goes on to the synthesis module, which renders with it.
int Phon2MSegBase::Activate(const Uuid& uuid) {
  switch (models_.MakeCurrent(uuid)) {
    case ModelKind::None:
    case ModelKind::Pool: return PassActivate(uuid);
    default: return 1;
  }
}

int Phon2MSegBase::SelectVoice(const CatalogueEntry& entry) {
  switch (models_.MakeCurrent(entry.uuid)) {
    case ModelKind::None: return Base::SelectVoice(entry);
    case ModelKind::Pool: return Next() != nullptr ? Next()->SelectVoice(entry) : 1;
    default: return 1;
  }
}

// The synthesis module lets go of a pool before the pool is destroyed.
int Phon2MSegBase::ReleaseVoice(const CatalogueEntry& entry) {
  const ModelKind kind = models_.KindOfModel(entry.uuid);
  if (kind == ModelKind::None) return Base::ReleaseVoice(entry);
  if (kind == ModelKind::Pool && Next() != nullptr) Next()->ReleaseVoice(entry);
  models_.Remove(entry.uuid);
  return 1;
}

int Phon2MSegBase::QueryVoice(const CatalogueEntry& entry) {
  if (models_.Find(entry.uuid) == nullptr) return Base::QueryVoice(entry);
  return models_.IsCurrent(entry.uuid) ? 3 : 2;
}

// The steps in their order: the feature model (its tables are reset as they
// are built), the pool's microsegments, their timing, the syllables, the
// tones, and the output.
int Phon2MSegBase::Process(const uint8_t* units, uint32_t length) {
  if (units == nullptr || length == 0) return 1;
  try {
    out_.Rewind();
    CMSegDuration* duration = models_.DurationInUse();
    features_.Build(units, length, duration);
    SelectMicrosegments(models_.CurrentPool());
    TimeSegments(duration);
    features_.BuildSyllableTable();
    PlaceTones(models_.ToneInUse(), units, length);
    return WriteOutput(units, length);
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
}

void Phon2MSegBase::SelectMicrosegments(CMSegPool* pool) {
  if (pool == nullptr || features_.SegmentCount() <= 2) return;
  pool->Run(features_.Units());
}

// Without a duration model the phones keep a duration of 0 and their entries
// their weights.
void Phon2MSegBase::TimeSegments(CMSegDuration* duration) {
  if (duration == nullptr) return;
  features_.MarkSentinels();
  duration->Run(features_.Durations());
  features_.RescaleEntryDurations();
}

// The tone program runs for every tone of a word that has phones, then the
// targets are placed on the microsegments.
void Phon2MSegBase::PlaceTones(CMSegToBi* tones, const uint8_t* units, uint32_t length) {
  if (tones == nullptr) return;
  int32_t ordinal = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit(), ++ordinal) {
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
      uint32_t code = 0;
      if (r.kind != rec::VMTone || !rec::ReadU32(r, code)) continue;
      if (features_.PrepareToneRun(ordinal, static_cast<ToneCode>(code))) tones->Run(features_.Tones());
    }
  }
  tones->Finish(features_.Tones());
}

int Phon2MSegBase::WriteOutput(const uint8_t* units, uint32_t length) {
  if (!MicrosegmentOutput(features_, unit_, out_).Write(units, length)) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  if (out_.Empty()) return 1;
  return Send(out_.Data(), out_.Length());
}

}  // namespace snv
