/*
 * Checks which recorded half stands in for one that was not recorded, with a small inventory and
 * the voice's real phone features. A class 0 half must keep its left phone and a class 1 half its
 * right one, as long as the inventory has that phone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/framework/Phonemes.h"
#include "tests/prosody/CaseName.h"
#include "tests/voice/BuiltVoice.h"
#include "voices/german/sound/NearestHalves.h"

namespace german {
namespace {

// The label must be one that SampaToCodes knows; only its first code is used.
uint8_t Code(const char* sampa) { return (*snv::SampaToCodes(sampa))[0]; }

HalfKey Half(uint16_t unitClass, const char* left, const char* right) { return {unitClass, Code(left), Code(right)}; }

// A small inventory: a-t and t-a, a-n, p-a, and (6, R) for the missing (6, r).
NearestHalves Inventory() {
  std::vector<HalfKey> recorded;
  // Each pair is recorded in both classes, which makes ten halves.
  for (uint16_t c : {0, 1})
    for (auto [l, r] : {std::pair{"a", "t"}, {"t", "a"}, {"a", "n"}, {"p", "a"}, {"6", "R"}})
      recorded.push_back(Half(c, l, r));
  return NearestHalves(test::Features(), recorded);
}

struct ServingCase {
  const char* name;
  HalfKey wanted;
  HalfKey served;
};

std::ostream& operator<<(std::ostream& out, const ServingCase& c) { return out << c.name; }

class ServingHalves : public ::testing::TestWithParam<ServingCase> {};

TEST_P(ServingHalves, KeepTheHalfsOwnPhone) {
  const ServingCase& c = GetParam();
  const HalfKey served = Inventory().Serving(c.wanted);
  // Compared as SAMPA text, so that a failure prints readable phones.
  EXPECT_EQ(snv::SampaOf(served.left), std::string(snv::SampaOf(c.served.left)));
  EXPECT_EQ(snv::SampaOf(served.right), std::string(snv::SampaOf(c.served.right)));
  EXPECT_EQ(served.unitClass, c.served.unitClass);
}

// In the last case m was never recorded, so the own phone itself moves to n, and a-n is the only
// half that ends in it.
INSTANTIATE_TEST_SUITE_P(
    SmallInventory, ServingHalves,
    ::testing::Values(ServingCase{"RecordedIsItsOwn", Half(0, "a", "t"), Half(0, "a", "t")},
                      ServingCase{"SchwaRBeforeRTakesR", Half(0, "6", "r"), Half(0, "6", "R")},
                      ServingCase{"LeftHalfKeepsTheLeftPhone", Half(0, "a", "d"), Half(0, "a", "t")},
                      ServingCase{"RightHalfKeepsTheRightPhone", Half(1, "b", "a"), Half(1, "p", "a")},
                      ServingCase{"AnUnrecordedPhoneTakesTheNearestOne", Half(0, "d", "a"), Half(0, "t", "a")},
                      ServingCase{"NasalAfterAVowelTakesTheNasal", Half(1, "E", "m"), Half(1, "a", "n")}),
    snv::prosodytest::CaseName());

TEST(NearestHalves, WithoutAnyHalfOfAClassNothingServes) {
  NearestHalves onlyFirstHalves(test::Features(), {Half(0, "a", "t")});
  // Class 1 is valid but has no halves, while class 2 is no class of half at all. As
  // invalid_argument is itself a logic_error, only the second line tells the two apart.
  EXPECT_THROW(onlyFirstHalves.Serving(Half(1, "a", "t")), std::logic_error);
  EXPECT_THROW(onlyFirstHalves.Serving(Half(2, "a", "t")), std::invalid_argument);
}

}  // namespace
}  // namespace german
