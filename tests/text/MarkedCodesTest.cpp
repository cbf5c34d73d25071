/*
 * Checks the conversions between phoneme items, marked code strings and SAMPA text. An item is a
 * 16-bit value that holds a code together with flags for boundary, stress, nucleus and length; the
 * strings write those flags as separate marks around the code. A table of words is converted in
 * both directions, and single tests cover what is left out or refused.
 */
#include "engine/text/MarkedCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/Phonemes.h"

namespace snv {
namespace {

using namespace phoneme_item;

// One word, "Haus" as #'h(au)s with a morph start and a nucleus, written
// as items, as a marked code string and as SAMPA text.
struct MarkedCase {
  const char* name;
  std::vector<uint16_t> items;
  std::string marked;
  std::string sampa;
};

void PrintTo(const MarkedCase& c, std::ostream* os) { *os << c.name; }

// In the second word, \x02 is the morph start, "#" the word boundary, "'" the stress and \x04 the
// nucleus, each ahead of its code. SAMPA writes the morph start as "|" and code 0xD0 as "(au)". A
// length of one is a ":" after its code.
std::vector<MarkedCase> MarkedCases() {
  return {
      {"PlainCodes", {0x61, 0x62}, "ab", "ab"},
      {"WordStartStressAndNucleus",
       {static_cast<uint16_t>(MorphStart | BoundaryWord | 0x68),
        static_cast<uint16_t>(StressPrimary | Nucleus | 0xD0), 0x73},
       "\x02#h'\x04\xD0s", "|#h'(au)s"},
      {"SyllableJunctionAndSecondary",
       {static_cast<uint16_t>(BoundarySyllable | 0x74), static_cast<uint16_t>(BoundaryMask | StressSecondary | 0x61)},
       "-t,\"a", "-t,\"a"},
      {"LengthOne", {static_cast<uint16_t>(0x1000 | 0x61), 0x6E}, "a:n", "a:n"},
  };
}

class MarkedCodesTest : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(MarkedCodesTest, ItemsWriteAndReadBack) {
  const MarkedCase& c = GetParam();
  EXPECT_EQ(ItemsToMarkedCodes(c.items.data(), c.items.size()), c.marked);
  EXPECT_EQ(MarkedCodesToItems(c.marked), c.items);
  EXPECT_EQ(ItemsToSampaText(c.items.data(), c.items.size()), c.sampa);
  // Nucleus marks do not survive SAMPA text; everything else does.
  std::vector<uint16_t> withoutNucleus;
  // The SAMPA text has no sign for the nucleus, so the flag is cleared from the expected items:
  // the stressed 0xD0 comes back with its stress only.
  for (uint16_t item : c.items) withoutNucleus.push_back(static_cast<uint16_t>(item & ~Nucleus));
  EXPECT_EQ(SampaTextToItems(c.sampa), withoutNucleus);
}

INSTANTIATE_TEST_SUITE_P(Words, MarkedCodesTest, ::testing::ValuesIn(MarkedCases()),
                         [](const ::testing::TestParamInfo<MarkedCase>& param) { return std::string(param.param.name); });

// The first item has length two, which has no mark, so only its "a" is written. The item with code
// zero vanishes completely.
TEST(MarkedCodes, LengthOtherThanOneAndCodeZeroAreNotWritten) {
  const std::vector<uint16_t> items = {static_cast<uint16_t>(0x2000 | 0x61), 0, 0x62};
  EXPECT_EQ(ItemsToMarkedCodes(items.data(), items.size()), "ab");
}

TEST(MarkedCodes, ReadingStopsAtNulAndDropsAStrayLengthMark) {
  // The explicit length of 4 keeps the NUL and the "b" in the string. The leading ":" has no code
  // before it to lengthen and is dropped, and the "b" is never reached.
  EXPECT_EQ(MarkedCodesToItems(std::string(":a\0b", 4)), std::vector<uint16_t>{0x61});
  // A mark with no code after it makes no item.
  EXPECT_EQ(MarkedCodesToItems("'"), std::vector<uint16_t>{});
}

// The "!" makes the whole result empty; the valid "ab" before it is not returned.
TEST(MarkedCodes, TextThatIsNoSampaFails) { EXPECT_FALSE(SampaTextToItems("ab!").has_value()); }

}  // namespace
}  // namespace snv
