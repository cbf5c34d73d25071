/*
 * Checks the table between phoneme codes and SAMPA spellings, the conversion in both directions,
 * and the printed form of phoneme items.
 */
#include "engine/framework/Phonemes.h"

#include <gtest/gtest.h>

namespace snv {
namespace {

TEST(Phonemes, TheTableHasItsSpellings) {
  int spelled = 0;
  // A code without a spelling gives an empty string, so its first character can be read.
  for (int code = 0; code < 256; ++code) spelled += SampaOf(static_cast<uint8_t>(code))[0] != 0 ? 1 : 0;
  EXPECT_EQ(spelled, 164);
  EXPECT_STREQ(SampaOf(0x7F), ".");
  EXPECT_STREQ(SampaOf(0x20), " ");
  EXPECT_STREQ(SampaOf(0x02), "|");
  EXPECT_STREQ(SampaOf(0xCE), "(ts)");
  EXPECT_STREQ(SampaOf(0xFE), "J\\_");
  EXPECT_STREQ(SampaOf(0x71), "");
}

TEST(Phonemes, SampaToCodesTakesTheLongestSpellingFirst) {
  struct Case {
    const char* sampa;
    std::vector<uint8_t> codes;
  };
  // (ts)_h has to give F4 and not stop at CE for (ts). Empty text succeeds with no codes, which
  // differs from a failure.
  const Case cases[] = {
      {"haUs", {0x68, 0x61, 0x9C, 0x73}},
      {"(ts)aIt", {0xCE, 0x61, 0x98, 0x74}},
      {"(ts)_h", {0xF4}},
      {"J\\_", {0xFE}},
      {"J\\", {0xC5}},
      {"a~", {0x80}},
      {"?a", {0xB8, 0x61}},
      {"r\\", {0x8B}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto codes = SampaToCodes(c.sampa);
    ASSERT_TRUE(codes.has_value()) << c.sampa;
    EXPECT_EQ(*codes, c.codes) << c.sampa;
    EXPECT_EQ(CodesToSampa(codes->data(), codes->size()), c.sampa);
  }
}

TEST(Phonemes, TextWithoutASpellingFails) {
  // h and a have codes, but one unknown letter fails the whole text.
  EXPECT_FALSE(SampaToCodes("haq").has_value());
  EXPECT_FALSE(SampaToCodes("(xy)").has_value());
}

TEST(Phonemes, ItemsPrintBoundaryStressSpellingAndLength) {
  using namespace phoneme_item;
  // An item holds the code in its low byte and the marks above it. They print as boundary, stress,
  // spelling, length, and the item 0 prints nothing.
  const uint16_t items[] = {
      BoundaryWord | StressPrimary | 0x68,  // #'h
      0x61 | 0x1000,                        // a:
      BoundarySyllable | StressSecondary | 0x9C,
      0,
      0x7F,
  };
  EXPECT_EQ(PhonemeItemsText(reinterpret_cast<const uint8_t*>(items), sizeof items), "#'ha:-\"U.");
}

}  // namespace
}  // namespace snv
