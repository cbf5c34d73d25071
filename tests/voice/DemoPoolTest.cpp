#include <gtest/gtest.h>

#include <map>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/FeatureModel.h"
#include "tests/voice/BuiltVoice.h"
#include "tests/voice/VoiceProsody.h"
#include "tests/voice/VoiceSource.h"
#include "voices/german/sound/HalfShares.h"

namespace german {
namespace {

using snv::CMSegSegment;
using snv::CpcmMSegSegment;

const snv::CMSegEnginePool& Pool() {
  static const snv::ModelPtr<snv::CMSegEnginePool> pool = test::LoadPool();
  return *pool;
}

// The samples of a recorded half, as the pool stores them (16-bit).
std::vector<int16_t> SamplesOf(const CMSegSegment& unit) {
  const auto& pcm = static_cast<const CpcmMSegSegment&>(unit);
  std::vector<int16_t> samples;
  const uint8_t* bytes = pcm.PlayableSamples();
  for (uint16_t i = 0; i < pcm.PlayableCount(); ++i)
    samples.push_back(static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  return samples;
}

TEST(DemoPool, LoadsInTheEngineWithTheVoicesDefaults) {
  EXPECT_EQ(Pool().Header().name, "Varena (de)");
  EXPECT_EQ(Pool().Defaults().pitch, 1900) << "190 Hz, the pitch the units were recorded at";
  EXPECT_EQ(Pool().Defaults().speed, 100);
  EXPECT_GT(Pool().UnitCount(), test::Built().units.size()) << "the recorded halves and the rule units";
}

// Every pair of the phone set, the pause included, finds a unit of each
// class with samples and a rule unit that puts both on their phones.
TEST(DemoPool, EveryPairOfThePhoneSetFindsBothHalves) {
  const std::vector<uint8_t> codes = test::Phones().Codes();
  size_t pairs = 0;
  for (uint8_t left : codes)
    for (uint8_t right : codes) {
      ++pairs;
      for (int unitClass : {0, 1}) {
        const CMSegSegment* unit = Pool().FindUnit(unitClass, right, left);
        ASSERT_NE(unit, nullptr) << snv::SampaOf(left) << " " << snv::SampaOf(right) << " class " << unitClass;
        ASSERT_TRUE(unit->Kind() == CMSegSegment::KindVoiced || unit->Kind() == CMSegSegment::KindUnvoiced);
        ASSERT_TRUE(static_cast<const CpcmMSegSegment*>(unit)->HasSamples());
      }
      const CMSegSegment* rules = Pool().FindUnit(2, right, left);
      ASSERT_NE(rules, nullptr);
      ASSERT_EQ(rules->Rules().size(), 2u) << "the outgoing half on the left phone, the incoming on the right";
    }
  std::printf("%zu phone pairs of %zu phones, each with both halves\n", pairs, codes.size());
}

// A pair the source said is served by its own halves; one it never said
// borrows the halves of the nearest pair, whose own phone stays. The
// recorded halves fill the pool's first slots, in the order of the
// recipe's unit list.
TEST(DemoPool, PairsTheSourceNeverSaidBorrowTheHalvesOfTheNearestPair) {
  const std::vector<HalfUnit>& units = test::Built().units;
  std::map<const CMSegSegment*, const HalfUnit*> recordedIn;
  for (size_t slot = 0; slot < units.size(); ++slot) recordedIn[Pool().Unit(slot)] = &units[slot];
  size_t own = 0, borrowed = 0;
  const std::vector<uint8_t> codes = test::Phones().Codes();
  for (uint8_t left : codes)
    for (uint8_t right : codes)
      for (uint16_t unitClass : {0, 1}) {
        const CMSegSegment* unit = Pool().FindUnit(unitClass, right, left);
        ASSERT_TRUE(recordedIn.count(unit)) << "every unit is a recorded half";
        const HalfUnit& source = *recordedIn[unit];
        ASSERT_EQ(source.unitClass, unitClass);
        ASSERT_EQ(SamplesOf(*unit), source.samples);
        if (source.left == left && source.right == right) {
          ++own;
          continue;
        }
        ++borrowed;
        const uint8_t ownPhone = unitClass == 0 ? left : right;
        EXPECT_EQ(test::Features().Distance(source.OwnPhone(), ownPhone), 0)
            << snv::SampaOf(left) << " " << snv::SampaOf(right) << " class " << unitClass << " borrows from "
            << snv::SampaOf(source.left) << " " << snv::SampaOf(source.right);
      }
  EXPECT_EQ(own, units.size());
  std::printf("%zu halves recorded, %zu borrowed from the nearest pair\n", own, borrowed);
}

// The selection gives every phone between the sentinels the half coming
// from the phone before it and the half going to the phone after it, with
// the shares of its class; the durations then split the phone's time.
TEST(DemoPool, TheSelectionGivesEveryPhoneItsTwoHalves) {
  test::VoiceProsody prosody;
  const snv::FeatureModel& model = prosody.Run(test::Sentence("g 'u: t @ n | m 'O 6 g @ n"), {});
  const std::map<PhoneClass, HalfShares> shares = SharesByClass(test::Built().units, test::Phones());
  for (int s = 1; s + 1 < model.SegmentCount(); ++s) {
    const snv::SegmentRecord& segment = model.Segment(s);
    const uint8_t before = model.Segment(s - 1).Phone(), phone = segment.Phone(), after = model.Segment(s + 1).Phone();
    ASSERT_EQ(segment.entryCount, 2u) << snv::SampaOf(phone);
    const snv::MicrosegmentEntry& in = segment.entries[0];
    const snv::MicrosegmentEntry& out = segment.entries[1];
    EXPECT_EQ(in.unitClass, 1);
    EXPECT_EQ(in.left, before);
    EXPECT_EQ(in.right, phone);
    EXPECT_EQ(out.unitClass, 0);
    EXPECT_EQ(out.left, phone);
    EXPECT_EQ(out.right, after);
    EXPECT_NEAR(in.duration + out.duration, segment.duration, 1) << "the phone's time, shared";
    const HalfShares share = shares.at(test::Phones().ClassOf(phone));
    EXPECT_NEAR(in.duration, segment.duration * share.in / 100.0, 1) << snv::SampaOf(phone);
  }
}

}  // namespace
}  // namespace german
