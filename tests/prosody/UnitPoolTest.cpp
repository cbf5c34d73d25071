/*
 * Checks how CMSegPool loads a pool chunk, looks units up and writes itself back. The chunk trees
 * are built in memory: header leaves, TAB0 with the matrices that lead from a phone pair to a
 * slot, and MSG0 containers for the units. A pool gets its classes through Prepare before Load;
 * Load then fills the slots, FindUnit goes through the matrices, and Store writes chunks that
 * another pool can load. KeptDataModel serves as the duration and tone model, so their loading and
 * storing can be followed through one text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/fonts/ContainerWriter.h"
#include "engine/framework/Status.h"
#include "engine/prosody/MSegPool.h"
#include "tests/prosody/FakeUnitView.h"
#include "tests/prosody/PoolChunks.h"

namespace snv {
namespace {

using namespace pooltest;

const uint8_t A = Ph("a");
const uint8_t T = Ph("t");
const uint8_t N = Ph("n");
const uint8_t S = Ph("s");

// Gives no duration or tone class; the tests that need those models call Prepare themselves.
// EXPECT is used because GoogleTest's ASSERT macros return without a value and do not compile in a
// function that has a result.
ModelPtr<CMSegPool> NewPool() {
  ModelPtr<CMSegPool> pool(new CMSegPool());
  EXPECT_EQ(pool->Prepare(&CMSegSegment::classRecord, nullptr, nullptr), 1);
  return pool;
}

// A pool chunk of three units: 0 = class 0 of a-t, 1 = class 1 of a-t,
// 2 = class 0 of t-a (unvoiced).
struct SmallPool {
  ChunkNode mseg{MakeChunkId("MSEG"), true};
  SmallPool() {
    AddFullHeader(mseg);
    // Entries are left phone, right phone, slot, with one list for class 0 and one for class 1.
    // FindUnit takes its phones the other way round, right before left.
    Leaf(mseg, "TAB0", Tab0(3, {{{A, T, 0}, {T, A, 2}}}, {{{A, T, 1}}}));
    for (uint16_t kind : {0, 0, 1}) Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", WaveBase(kind));
  }
};

std::vector<std::string> ChildIds(const ChunkNode& node) {
  std::vector<std::string> ids;
  for (size_t i = 0; i < node.ChildCount(); ++i) ids.push_back(ChunkIdText(node.Child(i)->Id()));
  return ids;
}

std::vector<uint8_t> Serialized(const ChunkNode& node) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(SerializeChunk(node, false, bytes));
  return bytes;
}

TEST(UnitPoolTest, LoadsTheFullHeaderAndTheVoiceDefaults) {
  SmallPool source;
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  EXPECT_EQ(lastStatus, StatusOk);
  EXPECT_EQ(pool->Header().uuid.bytes[0], 0xA5);
  EXPECT_EQ(pool->Header().name, "Pool");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool->Header().version), 4), "0100");
  EXPECT_EQ(pool->Header().value1, 1);
  EXPECT_EQ(pool->Header().value4, 4u);
  EXPECT_EQ(pool->Header().additional[254], 0x5A);
  EXPECT_EQ(pool->Defaults().pitch, 1900);
  EXPECT_EQ(pool->Defaults().volume, -30);
  EXPECT_EQ(pool->Defaults().speed, 110);
  EXPECT_EQ(pool->Defaults().intonation, 90);
  EXPECT_EQ(pool->Defaults().roughness, 200);
  EXPECT_EQ(pool->UnitCount(), 3u);
}

// OPT0 is 86 bytes here: a 30-byte name, 30 more bytes, three 16-bit values, one 32-bit value and
// the 16 bytes of the uuid. The 85-byte OPT0 in ADamagedPoolChunkIsRefused is one short of this.
TEST(UnitPoolTest, TheShortHeaderStandsForTheFiveHeaderChunks) {
  ChunkNode mseg(MakeChunkId("MSEG"), true);
  Leaf(mseg, "OPT0", Bytes().Text("Kurz", 30).Fill(30, 'x').U16(7).U16(8).U16(9).U32(10).U8(0xC3).Fill(15, 0x22));
  Leaf(mseg, "TAB0", Tab0(0, {}, {}));
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(mseg), 1);
  EXPECT_EQ(pool->Header().name, "Kurz");
  EXPECT_EQ(pool->Header().value3, 9);
  EXPECT_EQ(pool->Header().value4, 10u);
  EXPECT_EQ(pool->Header().uuid.bytes[0], 0xC3);
  EXPECT_EQ(pool->Header().uuid.bytes[15], 0x22);
  EXPECT_EQ(pool->Defaults().pitch, 1000) << "defaults stay without PAR0";
}

TEST(UnitPoolTest, Par0WithoutItsOptionalTailGivesIntonation100AndRoughness0) {
  struct Case {
    const char* name;
    Bytes par0;
    int loads;
    uint16_t intonation;
    uint16_t roughness;
  };
  // 2 + 2 + 2 + 4 + 2 + 2 + 2 = 16 bytes, the shortest PAR0 here that loads. The longer cases work
  // on copies, since the Bytes calls append to the object they are called on.
  const Bytes fixed = Bytes().U16(0).U16(0).U16(0).U32(0).U16(1500).S16(0).U16(100);
  const std::vector<Case> cases = {
      {"16 bytes", fixed, 1, 100, 0},
      {"18 bytes", Bytes(fixed).U16(80), 1, 80, 0},
      {"20 bytes", Bytes(fixed).U16(80).U16(300), 1, 80, 300},
      {"15 bytes", Bytes().Fill(15, 0), 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkNode mseg(MakeChunkId("MSEG"), true);
    Leaf(mseg, "UUID", Bytes().Fill(16, 1));
    Leaf(mseg, "VERS", Bytes().Text("0100", 4));
    Leaf(mseg, "NAME", Bytes().Text("P", 2));
    Leaf(mseg, "PAR0", c.par0);
    Leaf(mseg, "ADD0", Bytes().Fill(255, 0));
    Leaf(mseg, "TAB0", Tab0(0, {}, {}));
    auto pool = NewPool();
    EXPECT_EQ(pool->Load(mseg), c.loads);
    if (!c.loads) {
      EXPECT_EQ(lastStatus, StatusBadData);
      continue;
    }
    EXPECT_EQ(pool->Defaults().intonation, c.intonation);
    EXPECT_EQ(pool->Defaults().roughness, c.roughness);
  }
}

// Every way a pool chunk can lack what it needs fails with StatusBadData.
TEST(UnitPoolTest, ADamagedPoolChunkIsRefused) {
  struct Case {
    const char* name;
    std::function<void(ChunkNode&)> build;
  };
  // Writes the five header leaves except the one named; an empty name leaves none out. A case that
  // needs a short leaf omits the good one and adds its own, so that only one thing is wrong at a
  // time.
  auto header = [](ChunkNode& mseg, const std::string& without) {
    if (without != "UUID") Leaf(mseg, "UUID", Bytes().Fill(16, 1));
    if (without != "VERS") Leaf(mseg, "VERS", Bytes().Text("0100", 4));
    if (without != "NAME") Leaf(mseg, "NAME", Bytes().Text("P", 2));
    if (without != "PAR0") Leaf(mseg, "PAR0", Bytes().Fill(16, 0));
    if (without != "ADD0") Leaf(mseg, "ADD0", Bytes().Fill(255, 0));
  };
  auto tab0 = [](ChunkNode& mseg) { Leaf(mseg, "TAB0", Tab0(1, {{{A, T, 0}}}, {})); };
  // The short cases miss by little: the maps of RUL0 get 511 bytes, one less than two maps of 256
  // need, the rule unit announces two 4-byte words and holds one, and the mouth track has 7 of the
  // 8 bytes of its single entry. A broken unit or rule chunk fails the whole pool, not just its
  // own slot.
  const std::vector<Case> cases = {
      {"no UUID", [&](ChunkNode& m) { header(m, "UUID"), tab0(m); }},
      {"no VERS", [&](ChunkNode& m) { header(m, "VERS"), tab0(m); }},
      {"no NAME", [&](ChunkNode& m) { header(m, "NAME"), tab0(m); }},
      {"no PAR0", [&](ChunkNode& m) { header(m, "PAR0"), tab0(m); }},
      {"no ADD0", [&](ChunkNode& m) { header(m, "ADD0"), tab0(m); }},
      {"no TAB0", [&](ChunkNode& m) { header(m, ""); }},
      {"short UUID", [&](ChunkNode& m) { header(m, "UUID"), Leaf(m, "UUID", Bytes().Fill(15, 1)), tab0(m); }},
      {"short ADD0", [&](ChunkNode& m) { header(m, "ADD0"), Leaf(m, "ADD0", Bytes().Fill(254, 1)), tab0(m); }},
      {"short OPT0", [&](ChunkNode& m) { Leaf(m, "OPT0", Bytes().Fill(85, 0)), tab0(m); }},
      {"TAB0 shorter than its matrix",
       [&](ChunkNode& m) {
         header(m, "");
         Bytes t = Tab0(1, {{{A, T, 0}}}, {});
         t.b.pop_back();
         Leaf(m, "TAB0", t);
       }},
      {"RUL0 shorter than its maps",
       [&](ChunkNode& m) { header(m, ""), tab0(m), Leaf(m, "RUL0", Bytes().U16(0).U16(0).Fill(511, 255)); }},
      {"a unit without BASE",
       [&](ChunkNode& m) {
         header(m, ""), tab0(m);
         FontWriter::AddContainer(m, MakeChunkId("MSG0"));
       }},
      {"a rule unit shorter than its rule count",
       [&](ChunkNode& m) {
         header(m, ""), tab0(m);
         Leaf(FontWriter::AddContainer(m, MakeChunkId("MSG0")), "BASE", Bytes().U16(3).U16(2).U32(1));
       }},
      {"a unit whose mouth track runs past BASE",
       [&](ChunkNode& m) {
         header(m, ""), tab0(m);
         Leaf(FontWriter::AddContainer(m, MakeChunkId("MSG0")), "BASE", Bytes().U16(0).Fill(12, 0).U16(1).Fill(7, 0));
       }},
      {"a leaf where RUL1's container belongs",
       [&](ChunkNode& m) { header(m, ""), tab0(m), Leaf(m, "RUL1", RuleBase({})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkNode mseg(MakeChunkId("MSEG"), true);
    c.build(mseg);
    auto pool = NewPool();
    EXPECT_EQ(pool->Load(mseg), 0);
    EXPECT_EQ(lastStatus, StatusBadData);
    EXPECT_EQ(pool->UnitCount(), 0u) << "a failed pool has no units";
  }
}

// The number of slots comes from TAB0, and the MSG0 children fill them in file order; surplus
// children are dropped. With two slots the matrix still names slot 2 for t-a and Load accepts it:
// an index beyond the list is reported by FindUnit, not at load time.
TEST(UnitPoolTest, UnitsFillTheirSlotsInOrderAndMissingOnesStayEmpty) {
  struct Case {
    const char* name;
    uint16_t slots;
    int msg0;
    size_t filled;
  };
  const std::vector<Case> cases = {
      {"as many units as slots", 3, 3, 3},
      {"fewer units than slots", 3, 1, 1},
      {"more units than slots", 2, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkNode mseg(MakeChunkId("MSEG"), true);
    AddFullHeader(mseg);
    Leaf(mseg, "TAB0", Tab0(c.slots, {{{A, T, 0}, {T, A, 2}}}, {}));
    // The kind doubles as a serial number, so a unit in the wrong slot shows.
    for (int i = 0; i < c.msg0; ++i)
      Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", WaveBase(static_cast<uint16_t>(i)));
    auto pool = NewPool();
    ASSERT_EQ(pool->Load(mseg), 1);
    ASSERT_EQ(pool->UnitCount(), c.slots);
    for (size_t slot = 0; slot < c.slots; ++slot) {
      const CMSegSegment* unit = pool->Unit(slot);
      EXPECT_EQ(unit != nullptr, slot < c.filled) << "slot " << slot;
      if (unit != nullptr) {
        EXPECT_EQ(unit->Kind(), slot) << "units keep their order";
        EXPECT_TRUE(unit->Attached());
      }
    }
  }
}

TEST(UnitPoolTest, LookupFindsTheUnitOfAPhonePairOrSaysWhyNot) {
  SmallPool source;
  Leaf(source.mseg, "RUL0", Rul0({{{A, N, 7}}}));  // a rule unit index beyond the list
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  struct Case {
    const char* name;
    int unitClass, right, left;
    int unit;  // slot, or -1 for none
    int status;
  };
  // A pair the matrices do not hold is an ordinary answer: null with StatusOk. Error statuses are
  // kept for an index beyond the list or an argument out of range. Class 2 comes from RUL0, whose
  // one entry names unit 7 while the pool has three.
  const std::vector<Case> cases = {
      {"class 0 of a-t", 0, T, A, 0, StatusOk},
      {"class 1 of a-t", 1, T, A, 1, StatusOk},
      {"class 0 of t-a", 0, A, T, 2, StatusOk},
      {"a right phone without a column", 0, N, A, -1, StatusOk},
      {"a left phone without a row", 0, T, N, -1, StatusOk},
      {"an empty cell", 1, A, T, -1, StatusOk},
      {"a unit index beyond the list", 2, N, A, -1, StatusNoSuchUnit},
      {"class 3", 3, T, A, -1, StatusOutOfRange},
      {"a phone above 255", 0, 256, A, -1, StatusOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no case expects, so the test sees that FindUnit sets lastStatus on success and for
    // an absent pair too.
    lastStatus = 99;
    CMSegSegment* unit = pool->FindUnit(c.unitClass, c.right, c.left);
    EXPECT_EQ(lastStatus, c.status);
    EXPECT_EQ(unit, c.unit < 0 ? nullptr : pool->Unit(static_cast<size_t>(c.unit)));
  }
  auto empty = NewPool();
  EXPECT_EQ(empty->FindUnit(0, T, A), nullptr);
  EXPECT_EQ(lastStatus, StatusBadArgument) << "a pool without units";
}

TEST(UnitPoolTest, AMapEntryBeyondItsMatrixFindsNothing) {
  ChunkNode mseg(MakeChunkId("MSEG"), true);
  AddFullHeader(mseg);
  Bytes tab0 = Tab0(1, {{{A, T, 0}}}, {});
  // Only the map changes; the matrix keeps its single column. The lookup has to compare the mapped
  // column with the width of the matrix, or n would read outside its one cell.
  tab0.b[10 + N] = 5;  // right map 0: n -> column 5 of a one-column table
  Leaf(mseg, "TAB0", tab0);
  Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", WaveBase(0));
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(mseg), 1);
  EXPECT_EQ(pool->FindUnit(0, N, A), nullptr);
  EXPECT_EQ(pool->FindUnit(0, T, A), pool->Unit(0));
}

// The source has RUL1 before RUL0 and both after the units, so the expected order cannot simply be
// the order of loading. For the same reason the bytes are compared between two stored chunks and
// not with the source.
TEST(UnitPoolTest, StoresItsChunksInTheGivenOrderAndReadsThemBackUnchanged) {
  SmallPool source;
  AddRuleUnit(source.mseg, "RUL1", {Word(0, 1, 2, 1, 10, true, true)});
  Leaf(source.mseg, "RUL0", Rul0({{{A, T, 1}}}));
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);

  ChunkNode stored(MakeChunkId("MSEG"), true);
  ASSERT_EQ(pool->Store(stored), 1);
  EXPECT_EQ(ChildIds(stored), (std::vector<std::string>{"UUID", "VERS", "NAME", "PAR0", "ADD0", "TAB0", "RUL0",
                                                         "RUL1", "MSG0", "MSG0", "MSG0"}));
  auto again = NewPool();
  ASSERT_EQ(again->Load(stored), 1);
  ChunkNode storedAgain(MakeChunkId("MSEG"), true);
  ASSERT_EQ(again->Store(storedAgain), 1);
  EXPECT_EQ(Serialized(storedAgain), Serialized(stored));
  EXPECT_EQ(again->DefaultRuleUnit()->Rules(), pool->DefaultRuleUnit()->Rules());
  EXPECT_EQ(again->Defaults().roughness, 200);
}

// Loading puts MSG0 children into slots by their order alone, so if Store skipped the gap, the
// unit of slot 1 would come back in slot 0.
TEST(UnitPoolTest, AnEmptySlotBeforeAUnitCannotBeStored) {
  auto pool = NewPool();
  ASSERT_EQ(pool->SetUnitCount(2), 1);
  ASSERT_EQ(pool->PutUnit(1, new CMSegSegment()), 1);
  ChunkNode stored(MakeChunkId("MSEG"), true);
  EXPECT_EQ(pool->Store(stored), 0);
  EXPECT_EQ(lastStatus, StatusBadArgument);
}

// Both calls go to the same pool: a unit that already sits in slot 0 is refused for slot 1, which
// stays empty. The unit still belongs to slot 0 after the refusal, so the test must not delete it.
TEST(UnitPoolTest, AUnitOfAnotherPoolIsNotTaken) {
  auto pool = NewPool();
  ASSERT_EQ(pool->SetUnitCount(2), 1);
  auto* unit = new CMSegSegment();
  ASSERT_EQ(pool->PutUnit(0, unit), 1);
  EXPECT_EQ(pool->PutUnit(1, unit), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
  EXPECT_EQ(pool->Unit(1), nullptr);
}

// A model class of the tests for the pool's own DURA and TOBI: it keeps
// its DATA leaf, and a DATA of "fail" does not load.
class KeptDataModel : public CMSegObject {
 public:
  static const ClassRecord classRecord;
  const ClassRecord* GetClassRecord() const override { return &classRecord; }
  // Follows the convention of the pool's own Load: 1 for success, 0 for failure with the reason in
  // lastStatus. The comma expression sets the status and yields 0 as the result.
  int Load(ChunkNode& chunk) override {
    ChunkNode* data = chunk.FindChild(MakeChunkId("DATA"));
    if (data == nullptr) return lastStatus = StatusBadData, 0;
    text = LeafText(*data);
    if (text == "fail") return lastStatus = StatusBadData, 0;
    return 1;
  }
  int Store(ChunkNode& chunk) override {
    FontWriter::AddText(chunk, MakeChunkId("DATA"), text);
    return 1;
  }
  std::string text;
};
// Name, object size, factory and base record. The cast makes the lambda return CMSegObject*;
// without it the return type would be KeptDataModel*, which does not match a factory for the
// common base.
const ClassRecord KeptDataModel::classRecord = {
    "test::KeptDataModel", sizeof(KeptDataModel), [] { return static_cast<CMSegObject*>(new KeptDataModel()); },
    &CMSegObject::classRecord};

// Prepare takes the unit, duration and tone classes in that order. TOBI is added before DURA here,
// yet DURA is stored first. RUL0 and RUL1 appear in the stored list although the source has
// neither, so Store writes them even when none was loaded.
TEST(UnitPoolTest, OwnDurationAndToneModelsAreMadeByTheGivenClassesAndStoredBeforeTheTables) {
  SmallPool source;
  FontWriter::AddText(FontWriter::AddContainer(source.mseg, MakeChunkId("TOBI")), MakeChunkId("DATA"), "tones");
  FontWriter::AddText(FontWriter::AddContainer(source.mseg, MakeChunkId("DURA")), MakeChunkId("DATA"), "durations");
  ModelPtr<CMSegPool> pool(new CMSegPool());
  ASSERT_EQ(pool->Prepare(&CMSegSegment::classRecord, &KeptDataModel::classRecord, &KeptDataModel::classRecord), 1);
  ASSERT_EQ(pool->Load(source.mseg), 1);
  ASSERT_NE(pool->OwnDuration(), nullptr);
  ASSERT_NE(pool->OwnTone(), nullptr);
  EXPECT_EQ(static_cast<KeptDataModel*>(pool->OwnDuration())->text, "durations");
  EXPECT_EQ(static_cast<KeptDataModel*>(pool->OwnTone())->text, "tones");

  ChunkNode stored(MakeChunkId("MSEG"), true);
  ASSERT_EQ(pool->Store(stored), 1);
  EXPECT_EQ(ChildIds(stored), (std::vector<std::string>{"UUID", "VERS", "NAME", "PAR0", "ADD0", "DURA", "TOBI",
                                                         "TAB0", "RUL0", "RUL1", "MSG0", "MSG0", "MSG0"}));

  auto withoutClasses = NewPool();
  ASSERT_EQ(withoutClasses->Load(source.mseg), 1);
  EXPECT_EQ(withoutClasses->OwnDuration(), nullptr) << "no class given: the child is not loaded";
}

// A child model that does not load is not skipped: its failure becomes the result of the pool's
// Load.
TEST(UnitPoolTest, AnOwnModelThatFailsToLoadFailsThePool) {
  SmallPool source;
  FontWriter::AddText(FontWriter::AddContainer(source.mseg, MakeChunkId("DURA")), MakeChunkId("DATA"), "fail");
  ModelPtr<CMSegPool> pool(new CMSegPool());
  ASSERT_EQ(pool->Prepare(&CMSegSegment::classRecord, &KeptDataModel::classRecord, nullptr), 1);
  EXPECT_EQ(pool->Load(source.mseg), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
}

// The BASE given here is that of a wave unit with kind 0. The pool still sets the unit from RUL1
// to the rule list kind, with an empty list.
TEST(UnitPoolTest, RUL1ReplacesTheDefaultRuleUnitAsKind3) {
  SmallPool source;
  ChunkNode& rul1 = FontWriter::AddContainer(source.mseg, MakeChunkId("RUL1"));
  Leaf(rul1, "BASE", WaveBase(0));
  auto pool = NewPool();
  ASSERT_EQ(pool->Load(source.mseg), 1);
  EXPECT_EQ(pool->DefaultRuleUnit()->Kind(), CMSegSegment::KindRuleList);
  EXPECT_TRUE(pool->DefaultRuleUnit()->Rules().empty());
}

// The base's name is written here without the namespace, the names of the two derived classes with
// it. The object from CreateObject is released with Destroy, not with delete.
TEST(UnitPoolTest, ClassRecordsNameTheirBases) {
  EXPECT_TRUE(IsKindOf(&CMSegPool::classRecord, "CMSegObject"));
  EXPECT_TRUE(IsKindOf(&CMSegSegment::classRecord, "snv::CMSegSegment"));
  EXPECT_FALSE(IsKindOf(&CMSegSegment::classRecord, "snv::CMSegPool"));
  CMSegObject* made = CreateObject(&CMSegPool::classRecord);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf("snv::CMSegPool"));
  made->Destroy();
}

}  // namespace
}  // namespace snv
