#include "engine/framework/Stream.h"

#include "engine/framework/Heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace snv {
namespace {

TEST(Stream, WriteGrowsByAtLeastTheGrowthValue) {
  Stream s(0, 128);
  EXPECT_EQ(s.Capacity(), 0u);
  ASSERT_TRUE(s.Write("abc", 3));
  EXPECT_EQ(s.Capacity(), 128u);
  std::string big(300, 'x');
  ASSERT_TRUE(s.Write(big.data(), 300));
  EXPECT_EQ(s.Capacity(), 128u + 300u);  // capacity + max(growth, n)
  EXPECT_EQ(s.Position(), 303u);
  EXPECT_EQ(s.Length(), 303u);
}

// Small writes grow the block by half its size at a time, so a stream is
// copied a logarithmic number of times, up to the heap's largest block.
TEST(Stream, SmallWritesGrowTheBlockGeometrically) {
  Stream s(0, 128);
  const char piece[16] = "fifteen bytes..";
  int growths = 0;
  uint32_t capacity = 0;
  while (s.Length() < 4 * 1024 * 1024) {
    ASSERT_TRUE(s.Write(piece, sizeof piece));
    if (s.Capacity() != capacity) ++growths;
    capacity = s.Capacity();
  }
  EXPECT_LT(growths, 40);
  // Close to the heap's largest block the last step stops at it.
  Stream large(12 * 1024 * 1024, 128);
  large.SetPosition(large.Capacity());
  ASSERT_TRUE(large.Write(piece, sizeof piece));
  EXPECT_EQ(large.Capacity(), Heap::MaxPayload);
}

TEST(Stream, WritesThatCannotHappenReturnZeroAndChangeNothing) {
  Stream fixed(4, 0);
  ASSERT_TRUE(fixed.Write("ab", 2));
  EXPECT_FALSE(fixed.Write("cde", 3));  // growth 0 and no room
  EXPECT_EQ(fixed.Position(), 2u);
  EXPECT_EQ(fixed.Length(), 2u);
  EXPECT_FALSE(fixed.Write("x", 0));  // an empty write also reports 0
  EXPECT_EQ(fixed.Position(), 2u);
}

TEST(Stream, ReadStopsAtTheCapacity) {
  Stream s(8, 0);
  s.Write("12345678", 8);
  s.SetPosition(0);
  char out[9] = {};
  EXPECT_TRUE(s.Read(out, 0));
  EXPECT_TRUE(s.Read(out, 6));
  EXPECT_STREQ(out, "123456");
  char more[4] = {'-', '-', '-', '-'};
  EXPECT_FALSE(s.Read(more, 3));  // 6 + 3 > 8: nothing copied
  EXPECT_EQ(more[0], '-');
  EXPECT_EQ(s.Position(), 6u);
}

TEST(Stream, SetPositionClampsToCapacityAndRaisesLength) {
  Stream s(16, 128);
  EXPECT_EQ(s.SetPosition(10), 0u);
  EXPECT_EQ(s.Length(), 10u);
  EXPECT_EQ(s.SetPosition(100), 10u);
  EXPECT_EQ(s.Position(), 16u);
  EXPECT_EQ(s.Length(), 16u);
  s.SetPosition(2);
  EXPECT_EQ(s.Length(), 16u);  // the length never falls
}

TEST(Stream, TakeMovesTheBlock) {
  Stream source(0, 128);
  source.Write("payload", 7);
  const uint8_t* block = source.Data();
  Stream target(32, 128);
  ASSERT_TRUE(target.Take(source));
  EXPECT_EQ(target.Data(), block);
  EXPECT_EQ(target.Length(), 7u);
  EXPECT_EQ(target.Position(), 7u);
  EXPECT_EQ(source.Data(), nullptr);
  EXPECT_EQ(source.Capacity(), 0u);
  // Taking from an empty stream leaves the taker empty.
  EXPECT_FALSE(target.Take(source));
  EXPECT_EQ(target.Capacity(), 0u);
  EXPECT_EQ(target.Length(), 0u);
}

TEST(Stream, ClearFreesAndWritePackedEncodes) {
  Stream s(0, 128);
  ASSERT_TRUE(s.WritePacked(66044));
  ASSERT_EQ(s.Length(), 4u);
  EXPECT_EQ(std::memcmp(s.Data(), "\xFE\0\0\0", 4), 0);
  s.Clear();
  EXPECT_EQ(s.Data(), nullptr);
  EXPECT_EQ(s.Capacity(), 0u);
  EXPECT_EQ(s.Length(), 0u);
}

}  // namespace
}  // namespace snv
