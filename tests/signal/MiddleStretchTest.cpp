#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/MiddleStretch.h"

namespace snv {
namespace {

struct StretchCase {
  const char* name;
  size_t source;  // samples of the middle
  uint32_t length;
  int pairCopies;
};

std::ostream& operator<<(std::ostream& out, const StretchCase& c) { return out << c.name; }

// With a middle of n = 10 (half f = 5): pairs are placed while the copies at
// b and at r - n stay apart, stepping in by 5 each time.
const StretchCase StretchCases[] = {
    {"ShrinkingCrossFadesTheTwoEnds", 10, 8, 0},
    {"BetweenOneAndTwoCopiesWithoutPairs", 10, 15, 0},
    {"OnePairAndAGapOfExactlyOneAndAHalfCopies", 10, 25, 2},
    {"OnePairAndAGapShorterThanOneAndAHalfCopies", 10, 24, 2},
    {"FourPairsMeetingInTheMiddle", 10, 50, 8},
    {"OddMiddle", 7, 40, 10},
    {"OneSampleIsRepeated", 1, 9, 0},
    {"ALongStretch", 40, 2000, 98},
};

class StretchTest : public ::testing::TestWithParam<StretchCase> {};

// A steady middle stays steady however it is stretched: every position is
// covered by copies, with no hole of silence; where the last copies close the
// gap between the pairs the level ripples by a few percent.
TEST_P(StretchTest, ASteadyMiddleStretchesToANearlySteadySignal) {
  const StretchCase& c = GetParam();
  CrossfadeBuffer target;
  int pairCopies = -1;
  ASSERT_EQ(StretchMiddle(std::vector<int16_t>(c.source, 1000), c.length, false, target, pairCopies), 1);
  EXPECT_EQ(pairCopies, c.pairCopies);
  ASSERT_EQ(target.Length(), c.length);
  for (uint32_t i = 0; i < c.length; ++i) {
    EXPECT_GE(target.Samples()[i], 950) << "at " << i;
    EXPECT_LE(target.Samples()[i], 1000) << "at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(MiddleStretch, StretchTest, ::testing::ValuesIn(StretchCases),
                         [](const ::testing::TestParamInfo<StretchCase>& param) {
                           return std::string(param.param.name);
                         });

// The outermost pair is placed first and keeps its outer halves.
TEST(MiddleStretchTest, TheEndsOfAStretchWithPairsAreTheEndsOfTheMiddle) {
  for (StretchCase c : StretchCases) {
    if (c.pairCopies == 0) continue;
    std::vector<int16_t> source(c.source);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>(100 * i + 50);
    CrossfadeBuffer target;
    int pairCopies = 0;
    ASSERT_EQ(StretchMiddle(source, c.length, false, target, pairCopies), 1) << c.name;
    auto half = static_cast<std::ptrdiff_t>(c.source / 2);
    std::vector<int16_t> stretched(target.Samples().begin(), target.Samples().end());
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + half, stretched.begin())) << c.name;
    EXPECT_TRUE(std::equal(source.end() - half, source.end(), stretched.end() - half)) << c.name;
  }
}

TEST(MiddleStretchTest, ShrinkingBlendsTheStartIntoTheEnd) {
  std::vector<int16_t> source = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
  CrossfadeBuffer target;
  int pairCopies = 0;
  ASSERT_EQ(StretchMiddle(source, 4, false, target, pairCopies), 1);
  // The first four samples fading out, the last four fading in.
  EXPECT_EQ(target.Samples()[0], 0);
  EXPECT_EQ(target.Samples()[3], 900);
}

}  // namespace
}  // namespace snv
