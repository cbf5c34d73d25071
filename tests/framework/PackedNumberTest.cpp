/*
 * Checks the packed form of 32-bit numbers, one to five bytes long, at both ends of each length
 * range and in both directions.
 */
#include "engine/framework/PackedNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace snv {
namespace {

struct PackedCase {
  uint32_t value;
  std::vector<uint8_t> bytes;
};

TEST(PackedNumber, EncodesAndDecodesAtTheFormBoundaries) {
  // Below 252 the byte is the value. First bytes 252 to 255 announce one to four more bytes, high
  // byte first, counted from the start of that range: 508 + 65536 = 66044 starts the next one, and
  // 0xFFFFFFFF - 16843260 = 0xFEFEFE03.
  const PackedCase cases[] = {
      {0, {0}},
      {251, {251}},
      {252, {252, 0}},
      {507, {252, 255}},
      {508, {253, 0, 0}},
      {66043, {253, 255, 255}},
      {66044, {254, 0, 0, 0}},
      {16843259, {254, 255, 255, 255}},
      {16843260, {255, 0, 0, 0, 0}},
      {0xFFFFFFFF, {255, 0xFE, 0xFE, 0xFE, 0x03}},
  };
  for (const PackedCase& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t out[PackedNumber::MaxSize] = {};
    uint32_t size = PackedNumber::Encode(c.value, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + size), c.bytes);
    EXPECT_EQ(PackedNumber::Size(c.value), c.bytes.size());
    EXPECT_EQ(PackedNumber::FormSize(out[0]), c.bytes.size());
    EXPECT_EQ(PackedNumber::Decode(out), c.value);
    uint32_t decoded = 0, used = 0;
    EXPECT_TRUE(PackedNumber::DecodeChecked(c.bytes.data(), c.bytes.size(), decoded, used));
    EXPECT_EQ(decoded, c.value);
    // One byte short of the form is refused.
    EXPECT_FALSE(PackedNumber::DecodeChecked(c.bytes.data(), c.bytes.size() - 1, decoded, used));
  }
}

}  // namespace
}  // namespace snv
