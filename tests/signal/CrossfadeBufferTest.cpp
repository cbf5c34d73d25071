/*
 * Checks CrossfadeBuffer, which lays blocks of samples over a buffer and fades them in and out.
 * Reset sets the length, sample size and fade shape and fills the buffer with silence, so the
 * tests call it before any Copy or Mix. Copy replaces samples exactly, while Mix blends old and
 * new by weights out of 255. The Linear shape gives results that can be worked out by hand, and a
 * table of windows covers which fades are refused.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/signal/CrossfadeBuffer.h"

namespace snv {
namespace {

std::vector<int> Contents(const CrossfadeBuffer& buffer) {
  return std::vector<int>(buffer.Samples().begin(), buffer.Samples().end());
}

TEST(RaisedCosineTest, RisesFromZeroThroughHalfToFull) {
  const auto& w = CrossfadeBuffer::RaisedCosine();
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[64], 37);  // 128 x (1 - cos(pi / 4))
  EXPECT_EQ(w[128], 128);
  // 128 x (1 - cos(255 x pi / 256)) is 255.99, cut to 255.
  EXPECT_EQ(w[255], 255);
  for (int j = 1; j < 256; ++j) EXPECT_GE(w[j], w[j - 1]) << j;
}

// With the linear shape the weights can be worked out by hand: the old
// content keeps 255 - j x 255 / width while the new fades in.
TEST(CrossfadeBufferTest, FadesNewSamplesInAndOutOverTheirWindows) {
  CrossfadeBuffer buffer;
  buffer.Reset(8, false, CrossfadeBuffer::Shape::Linear);
  std::vector<int16_t> source(8, 1000);
  ASSERT_EQ(buffer.Mix(0, source, 0, 4, 0, 0), 1);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{0, 247, 498, 749, 1000, 1000, 1000, 1000}));

  // Reset brings the zeros back: over the 1000s left by the first Mix, the fade-out would end near
  // 1000 instead of at 250. The empty fade-in 0, 0 starts the new samples at full weight.
  buffer.Reset(8, false, CrossfadeBuffer::Shape::Linear);
  ASSERT_EQ(buffer.Mix(0, source, 0, 0, 4, 8), 1);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{1000, 1000, 1000, 1000, 1000, 752, 501, 250}));
}

// Each product is cut towards zero before the two are added: the last sample is 501 - 1498 = -997,
// where dividing the sum once would give -996.
TEST(CrossfadeBufferTest, BlendsWithWhatIsAlreadyThere) {
  CrossfadeBuffer buffer;
  buffer.Reset(4, false, CrossfadeBuffer::Shape::Linear);
  ASSERT_EQ(buffer.Copy(0, std::vector<int16_t>(4, 2000)), 1);
  ASSERT_EQ(buffer.Mix(0, std::vector<int16_t>(4, -2000), 0, 4, 0, 0), 1);
  // old x w / 255 + new x (255 - w) / 255, w = 255, 192, 128, 64
  EXPECT_EQ(Contents(buffer), (std::vector<int>{2000, 1011, 7, -997}));
}

// Only the distance from 128 is weighted: 228 lies 100 above it, so the second sample is 128 + 100
// x 63 / 255 = 152.
TEST(CrossfadeBufferTest, EightBitSamplesBlendAroundTheirMiddle) {
  CrossfadeBuffer buffer;
  buffer.Reset(4, true, CrossfadeBuffer::Shape::Linear);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{128, 128, 128, 128}));
  ASSERT_EQ(buffer.Mix(0, std::vector<int16_t>(4, 228), 0, 4, 0, 0), 1);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{128, 152, 177, 202}));
}

TEST(CrossfadeBufferTest, ACopyReplacesExactlyAndTheBufferGrowsWithSilence) {
  CrossfadeBuffer buffer;
  buffer.Reset(4, false);
  ASSERT_EQ(buffer.Copy(6, std::vector<int16_t>{-32768, 32767}), 1);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{0, 0, 0, 0, 0, 0, -32768, 32767}));
}

TEST(CrossfadeBufferTest, BlendedSamplesStayWithinPlusMinus32767) {
  CrossfadeBuffer buffer;
  buffer.Reset(2, false);
  ASSERT_EQ(buffer.Copy(0, std::vector<int16_t>{-32768, -32768}), 1);
  ASSERT_EQ(buffer.Mix(0, std::vector<int16_t>{-32768, -32768}, 0, 0, 0, 2), 1);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{-32767, -32767}));
}

struct WindowCase {
  const char* name;
  uint32_t inFrom, inTo, outFrom, outTo;
  int status;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) { return out << c.name; }

// NoFadeOutAfterAFadeIn passes although its fade-out starts at 0, before the fade-in, because an
// empty 0, 0 window counts as no fade. FadesThatMeet holds the allowed limits: a fade-out starting
// where the fade-in ends, at 5, and ending at the buffer's length, 10.
const WindowCase WindowCases[] = {
    {"FadeInEndsBeforeItStarts", 4, 2, 0, 0, StatusBadArgument},
    {"FadeOutStartsBeforeTheFadeInEnds", 2, 6, 4, 8, StatusBadArgument},
    {"FadeOutStartsBeforeTheFadeIn", 4, 4, 2, 8, StatusBadArgument},
    {"FadeOutEndsBeforeItStarts", 0, 2, 6, 4, StatusBadArgument},
    {"FadeInBeyondTheBuffer", 0, 20, 0, 0, StatusOutOfRange},
    {"FadeOutBeyondTheBuffer", 0, 2, 4, 11, StatusOutOfRange},
    {"NoFadeOutAfterAFadeIn", 4, 6, 0, 0, StatusOk},
    {"FadesThatMeet", 0, 5, 5, 10, StatusOk},
};

class WindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowTest, WindowsInOrderAndInsideTheBufferMix) {
  const WindowCase& c = GetParam();
  CrossfadeBuffer buffer;
  buffer.Reset(10, false);
  int result = buffer.Mix(0, std::vector<int16_t>(10, 500), c.inFrom, c.inTo, c.outFrom, c.outTo);
  EXPECT_EQ(result, c.status == StatusOk ? 1 : 0);
  EXPECT_EQ(lastStatus, c.status);
  if (c.status != StatusOk) {
    EXPECT_EQ(Contents(buffer), std::vector<int>(10, 0)) << "nothing is mixed";
  }
}

INSTANTIATE_TEST_SUITE_P(CrossfadeBuffer, WindowTest, ::testing::ValuesIn(WindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace snv
