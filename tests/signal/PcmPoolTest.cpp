/*
 * Loads hand-built MSEG chunks into segment pools, stores pools back into chunks and compares the
 * two. A pool is prepared with its segment class, and optionally with duration and tone classes,
 * before it is loaded. Load then has to match each PCM0 offset with the bytes in WAV0, and Store
 * has to lay those bytes out again and rewrite the offsets. The failure tests expect the refusal
 * to be reported through lastStatus. The later tests repeat this with the engine classes and check
 * their class records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/fonts/ContainerWriter.h"
#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/ToneModel.h"
#include "engine/signal/EngineModelClasses.h"
#include "tests/prosody/FakeUnitView.h"
#include "tests/prosody/Models.h"
#include "tests/signal/PcmChunks.h"

namespace snv {
namespace {

using namespace pooltest;

const uint8_t A = Ph("a");
const uint8_t T = Ph("t");

ModelPtr<CpcmMSegPool> NewPool() {
  ModelPtr<CpcmMSegPool> pool(new CpcmMSegPool());
  // The null arguments leave out the duration and tone classes. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(pool->Prepare(&CpcmMSegSegment::classRecord, nullptr, nullptr), 1);
  return pool;
}

// The segment in a slot; a missing one ends the test.
CpcmMSegSegment& Segment(const CMSegPool& pool, size_t slot) {
  CMSegSegment* unit = pool.Unit(slot);
  // GoogleTest reports the exception as a failure of the running test, which avoids handing out a
  // null reference.
  if (unit == nullptr) throw std::runtime_error("no segment in slot " + std::to_string(slot));
  // The cast relies on the pool having been prepared with CpcmMSegSegment or a class derived from
  // it.
  return static_cast<CpcmMSegSegment&>(*unit);
}

// The offset counts bytes and the count counts samples: a segment that follows 3 samples starts at
// offset 6. With start 0 and end equal to the count, the whole run is playable.
Pcm0Fields Linear(uint32_t offset, uint16_t count) {
  Pcm0Fields f;
  f.sampleOffset = offset;
  f.end = f.sampleCount = count;
  return f;
}

// Two 16-bit segments, the second after the first in the sample area.
struct TwoSegments {
  ChunkNode mseg{MakeChunkId("MSEG"), true};
  std::vector<uint8_t> samples = Linear16Bytes({10, 20, 30, -1, -2});
  // Without WAV0 the chunk is incomplete, and the test adds a sample area of its own. With it, the
  // area holds 10 bytes, 6 for the first segment and 4 for the second.
  explicit TwoSegments(bool withWav0 = true) {
    AddFullHeader(mseg);
    Leaf(mseg, "TAB0", Tab0(2, {{{A, T, 0}}}, {{{A, T, 1}}}));
    AddPcmUnit(mseg, Linear(0, 3));
    AddPcmUnit(mseg, Linear(6, 2));
    if (withWav0) Leaf(mseg, "WAV0", Wav0(10, samples));
  }
};

std::vector<int16_t> PlayableOf(const CpcmMSegSegment& segment) {
  std::vector<int16_t> out;
  for (uint16_t i = 0; i < segment.PlayableCount(); ++i)
    out.push_back(static_cast<int16_t>(LoadU16(segment.PlayableSamples() + 2 * i)));
  return out;
}

TEST(PcmPoolTest, EachSegmentFindsItsBytesInTheSampleArea) {
  TwoSegments source;
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  EXPECT_EQ(PlayableOf(Segment(*pool, 0)), (std::vector<int16_t>{10, 20, 30}));
  EXPECT_EQ(PlayableOf(Segment(*pool, 1)), (std::vector<int16_t>{-1, -2}));
  // The area keeps the 4-byte total in front of the 10 sample bytes. PCM0 offsets nevertheless
  // count from behind the total, since offset 0 finds the sample 10.
  EXPECT_EQ(pool->SampleArea().size(), 14u);
}

TEST(PcmPoolTest, ThePoolIsRefusedWithoutSoundSampleData) {
  struct Case {
    const char* name;
    std::function<void(ChunkNode&)> add;
  };
  // The second case has 2 bytes where the total needs 4. The third has 8 sample bytes, while the
  // second segment covers bytes 6 to 10.
  const std::vector<Case> cases = {
      {"no WAV0", [](ChunkNode&) {}},
      {"a WAV0 shorter than its total", [](ChunkNode& m) { Leaf(m, "WAV0", Bytes().U16(0)); }},
      {"a WAV0 that ends inside the second segment",
       [](ChunkNode& m) { Leaf(m, "WAV0", Wav0(10, Linear16Bytes({10, 20, 30, -1}))); }},
      {"a container where WAV0 belongs", [](ChunkNode& m) { FontWriter::AddContainer(m, MakeChunkId("WAV0")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSegments source(false);
    c.add(source.mseg);
    auto pool = NewPool();
    EXPECT_EQ(pool->Load(source.mseg), 0);
    EXPECT_EQ(lastStatus, StatusBadData);
    // Units read before the failure must not stay behind in the pool.
    EXPECT_EQ(pool->UnitCount(), 0u);
  }
}

TEST(PcmPoolTest, TheTotalAtTheStartOfWav0IsNotComparedWithAnything) {
  TwoSegments source(false);
  // Ten sample bytes follow a total of 99999. What counts is that the segments' ranges fit the
  // bytes present.
  Leaf(source.mseg, "WAV0", Wav0(99999, source.samples));
  auto pool = NewPool();
  EXPECT_EQ(pool->Load(source.mseg), 1);
}

TEST(PcmPoolTest, AFailingSegmentFailsThePool) {
  TwoSegments source(false);
  // One byte cannot hold the fixed fields of PCM0, so this third segment fails to load whatever
  // Linear(0, 0) wrote.
  AddPcmUnit(source.mseg, Linear(0, 0)).FindChild(MakeChunkId("PCM0"))->SetData("x", 1);
  Leaf(source.mseg, "WAV0", Wav0(10, source.samples));
  // TAB0 has to announce three units as well. With the old count of 2 the pool could be refused
  // for the mismatch and not for the damaged segment.
  Bytes tab0 = Tab0(3, {{{A, T, 0}}}, {});
  source.mseg.FindChild(MakeChunkId("TAB0"))->SetData(tab0.b.data(), static_cast<uint32_t>(tab0.b.size()));
  auto pool = NewPool();
  EXPECT_EQ(pool->Load(source.mseg), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
}

// Counts only MSG0 children, so the header, table and sample chunks between them do not shift the
// unit index. The offset is the first field of PCM0 and is read from the start of its data.
uint32_t StoredOffset(const ChunkNode& mseg, size_t unit) {
  size_t seen = 0;
  for (size_t i = 0; i < mseg.ChildCount(); ++i) {
    ChunkNode* child = mseg.Child(i);
    if (child->Id() != MakeChunkId("MSG0")) continue;
    if (seen++ == unit) return LoadU32(child->FindChild(MakeChunkId("PCM0"))->Data().Data());
  }
  ADD_FAILURE() << "no unit " << unit;
  return 0;
}

TEST(PcmPoolTest, StoringLaysTheSamplesOutAndASegmentWithoutSamplesTakesNoRoom) {
  auto pool = NewPool();
  ASSERT_EQ(pool->SetUnitCount(3), 1);
  const std::vector<std::vector<int16_t>> samples = {{1, 2, 3}, {}, {7, 8}};
  for (size_t slot = 0; slot < 3; ++slot) {
    CMSegSegment* unit = pool->CreateUnit();
    ASSERT_EQ(pool->PutUnit(slot, unit), 1);
    // This slot keeps a unit that never received samples, which is different from an empty slot.
    if (samples[slot].empty()) continue;
    std::vector<uint8_t> bytes = Linear16Bytes(samples[slot]);
    ASSERT_EQ(Segment(*pool, slot).SetSamples(bytes.data(), static_cast<uint32_t>(bytes.size()), 16000, Linear16), 1);
  }
  ChunkNode stored(MakeChunkId("MSEG"), true);
  ASSERT_EQ(pool->Store(stored), 1);
  EXPECT_EQ(StoredOffset(stored, 0), 0u);
  // All bits set marks a segment without samples, because 0 is the valid offset of the first one.
  // When loaded again, such a segment has a null sample pointer.
  EXPECT_EQ(StoredOffset(stored, 1), 0xFFFFFFFFu);
  EXPECT_EQ(StoredOffset(stored, 2), 6u) << "the segment without samples does not shift the next";
  ChunkNode* wav0 = stored.FindChild(MakeChunkId("WAV0"));
  ASSERT_NE(wav0, nullptr);
  EXPECT_EQ(stored.Child(stored.ChildCount() - 1), wav0) << "WAV0 comes last";
  std::vector<uint8_t> area(wav0->Data().Data(), wav0->Data().Data() + wav0->Data().Length());
  // The total is the byte count of the samples alone: 5 samples of 2 bytes, without the 4 bytes of
  // the total itself.
  EXPECT_EQ(area, Wav0(10, Linear16Bytes({1, 2, 3, 7, 8})).b);

  auto loaded = NewPool();
  ASSERT_EQ(loaded->Load(stored), 1);
  EXPECT_EQ(PlayableOf(Segment(*loaded, 2)), (std::vector<int16_t>{7, 8}));
  EXPECT_EQ(Segment(*loaded, 1).Samples(), nullptr);
}

TEST(PcmPoolTest, StoreAfterLoadGivesTheSameChunkAndConvertedSegmentsStoreTheirOwnSamples) {
  TwoSegments source;
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  ChunkNode stored(MakeChunkId("MSEG"), true);
  ASSERT_EQ(pool->Store(stored), 1);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(SerializeChunk(stored, false, bytes), 1);
  auto again = NewPool();
  ASSERT_EQ(again->Load(stored), 1);
  ChunkNode storedAgain(MakeChunkId("MSEG"), true);
  ASSERT_EQ(again->Store(storedAgain), 1);
  std::vector<uint8_t> bytesAgain;
  ASSERT_EQ(SerializeChunk(storedAgain, false, bytesAgain), 1);
  // The comparison is between two stored forms and not with the hand-built source, so it shows
  // that a stored pool survives another load and store unchanged.
  EXPECT_EQ(bytesAgain, bytes);

  // From 22050 to 44100 Hz the 3 samples become 6. The segment now takes 12 bytes instead of 6, so
  // Store must move the second segment's offset too, which the last check of this test confirms.
  ASSERT_EQ(Segment(*again, 0).Convert(44100, Linear16), 1);
  ChunkNode converted(MakeChunkId("MSEG"), true);
  ASSERT_EQ(again->Store(converted), 1);
  auto reloaded = NewPool();
  ASSERT_EQ(reloaded->Load(converted), 1);
  EXPECT_EQ(Segment(*reloaded, 0).SampleCount(), 6);
  EXPECT_EQ(Segment(*reloaded, 0).SampleRate(), 44100);
  EXPECT_EQ(PlayableOf(Segment(*reloaded, 1)), (std::vector<int16_t>{-1, -2}));
}

TEST(PcmPoolTest, TheFourClassRecordsAndTheirBases) {
  struct Case {
    const ClassRecord* record;
    const char* name;
    const char* base;
  };
  const std::vector<Case> cases = {
      {&CpcmMSegPool::classRecord, "snv::CpcmMSegPool", "snv::CMSegPool"},
      {&CpcmMSegSegment::classRecord, "snv::CpcmMSegSegment", "snv::CMSegSegment"},
      {&CMSegEnginePool::classRecord, "snv::CMSegEnginePool", "snv::CpcmMSegPool"},
      {&CMSegEngineSegment::classRecord, "snv::CMSegEngineSegment", "snv::CpcmMSegSegment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.record->name, c.name);
    ASSERT_NE(c.record->base, nullptr);
    EXPECT_STREQ(c.record->base->name, c.base);
    // The root class is named without the namespace prefix that the derived records carry, and the
    // lookup compares the full text.
    EXPECT_TRUE(IsKindOf(c.record, "CMSegObject"));
    CMSegObject* made = CreateObject(c.record);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassRecord(), c.record);
    EXPECT_TRUE(made->IsKindOf(c.base));
    made->Destroy();
  }
  // The check follows the chain of bases, here two steps up. The engine pool belongs to another
  // branch and must not match.
  EXPECT_TRUE(IsKindOf(&CMSegEngineSegment::classRecord, "snv::CMSegSegment"));
  EXPECT_FALSE(IsKindOf(&CMSegEngineSegment::classRecord, "snv::CMSegEnginePool"));
}

TEST(PcmPoolTest, TheEnginePoolLoadsEngineSegmentsThatSelectAndCloneAsTheirBases) {
  TwoSegments source;
  ModelPtr<CMSegEnginePool> pool(new CMSegEnginePool());
  ASSERT_EQ(pool->Prepare(&CMSegEngineSegment::classRecord, nullptr, nullptr), 1);
  ASSERT_EQ(pool->Load(source.mseg), 1);
  // This finds slot 1, which the second list of TAB0 enters as A, T. The lookup passes the two
  // codes the other way round.
  CMSegSegment* unit = pool->FindUnit(1, T, A);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetClassRecord(), &CMSegEngineSegment::classRecord);
  ModelPtr<CMSegSegment> clone(unit->CloneInto(nullptr));
  ASSERT_NE(clone, nullptr);
  // A clone made from an engine segment is of the base segment class, so code that receives clones
  // must not cast them to CMSegEngineSegment.
  EXPECT_EQ(clone->GetClassRecord(), &CpcmMSegSegment::classRecord);
  EXPECT_EQ(PlayableOf(static_cast<CpcmMSegSegment&>(*clone)), (std::vector<int16_t>{-1, -2}));
}

// The pool as Phon2MSegBase prepares it, with the real duration and tone
// model classes for its own DURA and TOBI.
ModelPtr<CMSegEnginePool> EnginePool() {
  ModelPtr<CMSegEnginePool> pool(new CMSegEnginePool());
  EXPECT_EQ(pool->Prepare(&CMSegEngineSegment::classRecord, &CMSegEngineDuration::classRecord,
                          &CMSegEngineToBi::classRecord),
            1);
  return pool;
}

// The array reference accepts exactly four characters and the terminator, so an id of another
// length does not compile. A missing child is recorded as a failure, so two empty results cannot
// pass as equal unnoticed.
std::vector<uint8_t> ChildBytes(ChunkNode& parent, const char (&id)[5]) {
  ChunkNode* child = parent.FindChild(MakeChunkId(id));
  std::vector<uint8_t> bytes;
  if (child == nullptr || !SerializeChunk(*child, false, bytes)) ADD_FAILURE() << "no " << id;
  return bytes;
}

TEST(PcmPoolTest, ThePoolsOwnDurationAndToneModelsAreTheEngineClassesOfTheProsodyModels) {
  TwoSegments source;
  prosodytest::Owned<CMSegDuration> duration = prosodytest::VowelModel({"a", "E"});
  // The models are stored straight into the source chunk, so the pool reads what the prosody
  // classes themselves write.
  ASSERT_EQ(duration->Store(FontWriter::AddContainer(source.mseg, MakeChunkId("DURA"))), 1);
  prosodytest::Owned<CMSegToBi> tones = prosodytest::Make<CMSegToBi>();
  tones->SetProgram({1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_EQ(tones->Store(FontWriter::AddContainer(source.mseg, MakeChunkId("TOBI"))), 1);

  ModelPtr<CMSegEnginePool> pool = EnginePool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  ASSERT_NE(pool->OwnDuration(), nullptr);
  ASSERT_NE(pool->OwnTone(), nullptr);
  EXPECT_EQ(pool->OwnDuration()->GetClassRecord(), &CMSegEngineDuration::classRecord);
  EXPECT_TRUE(pool->OwnDuration()->IsKindOf("snv::CMSegDuration"));
  EXPECT_EQ(pool->OwnTone()->GetClassRecord(), &CMSegEngineToBi::classRecord);
  const auto& ownDuration = static_cast<const CMSegDuration&>(*pool->OwnDuration());
  EXPECT_TRUE(ownDuration.IsVowel(prosodytest::Code("E")));
  EXPECT_FALSE(ownDuration.IsVowel(prosodytest::Code("t")));
  EXPECT_EQ(static_cast<const CMSegToBi&>(*pool->OwnTone()).CodeBytes(), (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11, 12}));

  ChunkNode stored(MakeChunkId("MSEG"), true);
  ASSERT_EQ(pool->Store(stored), 1);
  // Storing the loaded models has to reproduce the source containers byte for byte.
  EXPECT_EQ(ChildBytes(stored, "DURA"), ChildBytes(source.mseg, "DURA"));
  EXPECT_EQ(ChildBytes(stored, "TOBI"), ChildBytes(source.mseg, "TOBI"));
}

TEST(PcmPoolTest, ADamagedOwnDurationModelFailsThePool) {
  TwoSegments source;
  FontWriter::AddContainer(source.mseg, MakeChunkId("DURA"));  // no SEGS, no TREE
  ModelPtr<CMSegEnginePool> pool = EnginePool();
  EXPECT_EQ(pool->Load(source.mseg), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
  // The segments and WAV0 are intact here, yet a bad model alone must leave the pool empty.
  EXPECT_EQ(pool->UnitCount(), 0u);
}

}  // namespace
}  // namespace snv
