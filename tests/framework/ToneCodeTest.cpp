/*
 * Checks the conversion between tone labels and their codes in both directions, the refusal of
 * malformed labels, and that reading ends with the label.
 */
#include "engine/framework/ToneCode.h"

#include <gtest/gtest.h>

namespace snv {
namespace {

TEST(ToneCode, LabelsReadAsTheirCodesAndBack) {
  struct Case {
    const char* label;
    ToneCode code;
  };
  const Case cases[] = {
      {"L+H*", 0x20A0}, {"!H*", 0x02A0}, {"L-H%", 0x28C0}, {"H*", 0x00A0}, {"L-", 0x2800},
      {"H*+L", 0x00A2}, {"^H*", 0x04A0}, {"L*-!H", 0x0135}, {"!L+H*", 0x60A0}, {"H%", 0x00C0},
  };
  // The ASSERT leaves the test before *code could read an empty optional.
  for (const Case& c : cases) {
    std::optional<ToneCode> code = ReadToneLabel(c.label);
    ASSERT_TRUE(code.has_value()) << c.label;
    EXPECT_EQ(*code, c.code) << c.label;
    EXPECT_EQ(ToneCodeText(c.code), c.label);
  }
}

TEST(ToneCode, MalformedLabelsAreRejected) {
  for (const char* label : {"H", "*", "", "+H*", "HH*", "L+H+*", "x", "!"})
    EXPECT_FALSE(ReadToneLabel(label).has_value()) << label;
}

TEST(ToneCode, CharactersAfterTheLabelAreSkipped) {
  // The ';' does not spoil the result: H* gives 0x00A0, as in the table above.
  EXPECT_EQ(ReadToneLabel("H*;"), std::optional<ToneCode>(0x00A0));
}

}  // namespace
}  // namespace snv
