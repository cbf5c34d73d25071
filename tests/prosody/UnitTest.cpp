/*
 * Checks a single CMSegSegment apart from a pool: loading and storing its chunk, cloning, and the
 * arithmetic behind its pitch, volume, speed and duration. A mouth track can come from the old
 * 8-byte entries in BASE or from the 12-byte entries of MTH0, and Load turns both into MouthEntry
 * values. Speed is a percentage with 100 as its neutral value, and it scales the target duration
 * whichever of the two is set first. Calls that fail return 0 and leave the reason in lastStatus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/prosody/MSegSegment.h"
#include "engine/prosody/ModelPtr.h"
#include "tests/prosody/PoolChunks.h"

namespace snv {
namespace {

using namespace pooltest;

// Returns the unit after a failed load too; a test of a failure passes 0 as the expected result.
ModelPtr<CMSegSegment> LoadUnit(ChunkNode& chunk, int expected = 1) {
  ModelPtr<CMSegSegment> unit(new CMSegSegment());
  EXPECT_EQ(unit->Load(chunk), expected);
  return unit;
}

// Builds a BASE with the kind, 12 filler bytes, the entry count at offset 14 and the entries from
// offset 16. The caller has to give each entry its 8 bytes.
Bytes OldTrack(uint16_t kind, const std::vector<std::vector<uint8_t>>& entries) {
  Bytes base;
  base.U16(kind).Fill(12, 0xEE).U16(static_cast<uint16_t>(entries.size()));
  for (const auto& e : entries) base.Raw(e);
  return base;
}

// entrySize goes only into the header: the entries take 8 + 4 = 12 bytes whatever it says, which
// lets a test announce 10.
Bytes Mth0(uint16_t entrySize, const std::vector<MouthEntry>& entries) {
  Bytes mth0;
  mth0.U16(static_cast<uint16_t>(entries.size())).U16(entrySize);
  for (const MouthEntry& e : entries) {
    mth0.Raw(std::vector<uint8_t>(e.shape, e.shape + 8));
    mth0.U8(e.flags).U8(e.viseme).U8(e.position).U8(e.reserved);
  }
  return mth0;
}

TEST(UnitTest, ANewUnitIsAllZeroButItsSpeed) {
  ModelPtr<CMSegSegment> unit(new CMSegSegment());
  EXPECT_EQ(unit->Kind(), 0);
  EXPECT_EQ(unit->Speed(), 100);
  EXPECT_EQ(unit->PitchStart(), 0);
  EXPECT_EQ(unit->TargetDuration(), 0);
  EXPECT_FALSE(unit->Attached());
  EXPECT_TRUE(unit->MouthTrack().empty());
}

// Old entries have no position, so the track is spread evenly: entry i of 4 gets i * 100 / 4. Byte
// 3 has to be 0 in the chunk and is then overwritten with byte 0, so {1, 2, 3, 0, ...} becomes {1,
// 2, 3, 1, ...}.
TEST(UnitTest, AnOldMouthTrackOfFourEntriesGetsPositions0_25_50_75) {
  ChunkNode chunk(MakeChunkId("MSG0"), true);
  Leaf(chunk, "BASE", OldTrack(0, {{1, 2, 3, 0, 5, 6, 7, 8}, {9, 9, 9, 0, 9, 9, 9, 9}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {4, 4, 4, 0, 4, 4, 4, 4}}));
  auto unit = LoadUnit(chunk);
  ASSERT_EQ(unit->MouthTrack().size(), 4u);
  std::vector<int> positions;
  for (const MouthEntry& e : unit->MouthTrack()) positions.push_back(e.position);
  EXPECT_EQ(positions, (std::vector<int>{0, 25, 50, 75}));
  const MouthEntry& first = unit->MouthTrack()[0];
  EXPECT_EQ(std::vector<uint8_t>(first.shape, first.shape + 8), (std::vector<uint8_t>{1, 2, 3, 1, 5, 6, 7, 8}))
      << "byte 3 takes byte 0";
  EXPECT_EQ(first.flags, MouthEntry::FlagValid);
  EXPECT_EQ(first.viseme, MouthEntry::NoViseme);
  EXPECT_EQ(first.reserved, 0);
}

TEST(UnitTest, MouthTracksThatCannotBeUsedAreDiscarded) {
  MouthEntry valid;
  valid.shape[0] = 7;
  valid.viseme = 3;
  valid.position = 40;
  MouthEntry invalid = valid;
  invalid.flags = 0x02;
  struct Case {
    const char* name;
    Bytes base;
    bool withMth0;
    Bytes mth0;
    size_t entries;
  };
  // One unusable entry discards the whole track, good entries included. An MTH0 with another entry
  // size is passed over and the old track stays, hence 1 entry in that case. A default MouthEntry
  // already has its valid bit, as 'valid' is accepted without setting flags.
  const std::vector<Case> cases = {
      {"an old entry with byte 3 set", OldTrack(0, {{1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 9, 1, 1, 1, 1}}), false, {}, 0},
      {"MTH0 replaces the old track", OldTrack(0, {{1, 1, 1, 0, 1, 1, 1, 1}}), true, Mth0(12, {valid, valid}), 2},
      {"MTH0 of another entry size is not used", OldTrack(0, {{1, 1, 1, 0, 1, 1, 1, 1}}), true, Mth0(10, {valid}), 1},
      {"an MTH0 entry without its valid bit", WaveBase(0), true, Mth0(12, {valid, invalid}), 0},
      {"MTH0 with a rule unit", RuleBase({5}), true, Mth0(12, {valid}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkNode chunk(MakeChunkId("MSG0"), true);
    Leaf(chunk, "BASE", c.base);
    if (c.withMth0) Leaf(chunk, "MTH0", c.mth0);
    auto unit = LoadUnit(chunk);
    EXPECT_EQ(unit->MouthTrack().size(), c.entries);
  }
}

// Unlike another entry size, a short leaf is an error: two entries need 4 + 2 * 12 = 28 bytes, and
// 27 are given.
TEST(UnitTest, AnMth0ShorterThanItsCountFails) {
  ChunkNode chunk(MakeChunkId("MSG0"), true);
  Leaf(chunk, "BASE", WaveBase(0));
  Bytes mth0 = Mth0(12, {MouthEntry(), MouthEntry()});
  mth0.b.pop_back();
  Leaf(chunk, "MTH0", mth0);
  LoadUnit(chunk, 0);
  EXPECT_EQ(lastStatus, StatusBadData);
}

TEST(UnitTest, StoreWritesTheRuleWordsOrTheMouthTrackAndLoadsBackTheSame) {
  // The old track holds only the 8 shape bytes, so viseme, position, flags and reserved come back
  // only if Store writes the newer form.
  MouthEntry entry;
  entry.shape[2] = 200;
  entry.viseme = 12;
  entry.position = 60;
  entry.flags = 0x03;
  entry.reserved = 9;
  for (uint16_t kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(kind);
    ModelPtr<CMSegSegment> unit(new CMSegSegment());
    unit->SetKind(kind);
    unit->MouthTrack() = {entry};
    if (kind == CMSegSegment::KindRuleList) unit->Rules() = {WidenRight, Word(1, 4, 5, 2, 31)};
    ChunkNode chunk(MakeChunkId("MSG0"), true);
    ASSERT_EQ(unit->Store(chunk), 1);
    auto loaded = LoadUnit(chunk);
    EXPECT_EQ(loaded->Kind(), kind);
    EXPECT_EQ(loaded->MouthTrack(), unit->MouthTrack());
    EXPECT_EQ(loaded->Rules(), unit->Rules());
  }
}

// Speed is set before the duration, so 300 is kept as 300 * 100 / 50 = 600, and the clone takes
// over that result without scaling it again. The clone starts unattached although its original is
// attached.
TEST(UnitTest, CloneCopiesWhatRenderingIsGivenButNotRoughnessStereoOrNaturalLength) {
  ModelPtr<CMSegSegment> unit(new CMSegSegment());
  unit->SetKind(CMSegSegment::KindUnvoiced);
  unit->SetPitchRange(1200, 1400);
  unit->SetVolumeRange(-20, 10);
  unit->SetSpeed(50);
  unit->SetTargetDuration(300);
  unit->SetRoughness(500);
  unit->SetStereo(1);
  unit->SetNaturalLength(77);
  unit->Convert(22050, 1);
  unit->MouthTrack().resize(2);
  unit->Rules() = {1, 2, 3};
  unit->Attach();

  ModelPtr<CMSegSegment> clone(unit->CloneInto(nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind(), CMSegSegment::KindUnvoiced);
  EXPECT_EQ(clone->PitchStart(), 1200);
  EXPECT_EQ(clone->PitchEnd(), 1400);
  EXPECT_EQ(clone->VolumeStart(), -20);
  EXPECT_EQ(clone->VolumeEnd(), 10);
  EXPECT_EQ(clone->Speed(), 50);
  EXPECT_EQ(clone->TargetDuration(), 600);
  EXPECT_EQ(clone->SampleRate(), 22050);
  EXPECT_EQ(clone->SampleFormat(), 1);
  EXPECT_EQ(clone->MouthTrack().size(), 2u);
  EXPECT_EQ(clone->Rules(), unit->Rules());
  EXPECT_EQ(clone->Roughness(), 0);
  EXPECT_EQ(clone->Stereo(), 0);
  EXPECT_EQ(clone->NaturalLength(), 0);
  EXPECT_FALSE(clone->Attached());
  unit.reset();
  EXPECT_EQ(clone->Rules(), (std::vector<RuleWord>{1, 2, 3})) << "the clone's lists are its own";
}

TEST(UnitTest, RangesDurationAndSpeed) {
  struct Case {
    const char* name;
    std::function<void(CMSegSegment&)> apply;
    uint16_t pitchEnd;
    int16_t volumeEnd;
    uint16_t duration;
    uint16_t speed;
  };
  // The duration is scaled by 100 / speed: 1000 at speed 200 gives 500, and 1000 followed by speed
  // 50 gives 2000. 10000 at speed 10 would be 100000, above 65535, and is held at 0xFFFF instead
  // of wrapping to 34464.
  const std::vector<Case> cases = {
      {"pitch end 0xFFFF is the start", [](CMSegSegment& u) { u.SetPitchRange(1500, 0xFFFF); }, 1500, 0, 0, 100},
      {"volume end 0x7FFF is the start", [](CMSegSegment& u) { u.SetVolumeRange(-40, 0x7FFF); }, 0, -40, 0, 100},
      {"duration at speed 100", [](CMSegSegment& u) { u.SetTargetDuration(1234); }, 0, 0, 1234, 100},
      {"speed 200 then duration", [](CMSegSegment& u) { u.SetSpeed(200), u.SetTargetDuration(1000); }, 0, 0, 500, 200},
      {"duration then speed 50", [](CMSegSegment& u) { u.SetTargetDuration(1000), u.SetSpeed(50); }, 0, 0, 2000, 50},
      {"a duration beyond 16 bits stays at the top",
       [](CMSegSegment& u) { u.SetSpeed(10), u.SetTargetDuration(10000); }, 0, 0, 0xFFFF, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr<CMSegSegment> unit(new CMSegSegment());
    c.apply(*unit);
    EXPECT_EQ(unit->PitchEnd(), c.pitchEnd);
    EXPECT_EQ(unit->VolumeEnd(), c.volumeEnd);
    EXPECT_EQ(unit->TargetDuration(), c.duration);
    EXPECT_EQ(unit->Speed(), c.speed);
  }
}

// Speed divides the duration, so 0 has to be refused before either value is touched.
TEST(UnitTest, SpeedZeroIsRefusedAndChangesNothing) {
  ModelPtr<CMSegSegment> unit(new CMSegSegment());
  unit->SetTargetDuration(800);
  EXPECT_EQ(unit->SetSpeed(0), 0);
  EXPECT_EQ(lastStatus, StatusOutOfRange);
  EXPECT_EQ(unit->Speed(), 100);
  EXPECT_EQ(unit->TargetDuration(), 800);
}

// The natural length is signed and is multiplied by the speed, where the target duration is
// divided by it: -300 * 150 / 100 = -450.
TEST(UnitTest, ScaledNaturalLengthAndAttachingTwice) {
  ModelPtr<CMSegSegment> unit(new CMSegSegment());
  unit->SetNaturalLength(-300);
  unit->SetSpeed(150);
  EXPECT_EQ(unit->ScaledNaturalLength(), -450);
  EXPECT_EQ(unit->NaturalDuration(), 0);
  EXPECT_EQ(unit->Attach(), 1);
  EXPECT_EQ(unit->Attach(), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
}

}  // namespace
}  // namespace snv
