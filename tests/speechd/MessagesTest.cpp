/*
 * Checks the exact bytes of the messages written for speech-dispatcher: escaped audio, index marks
 * and sound icons.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/sd_sonvel/Messages.h"

namespace sonvel::module {
namespace {

// An escaped byte becomes 0x7D followed by the byte XOR 0x20, so 0x0A gives 7D 2A and 0x7D gives
// 7D 5D. A bare line feed would end the audio line early.
TEST(AudioEscaping, LineFeedsAndTheEscapeByteAreEscaped) {
  struct Case {
    std::string data, escaped;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\n", "\x7D\x2A"},
      {"\x7D", "\x7D\x5D"},
      {"\x7D\n\x7D", "\x7D\x5D\x7D\x2A\x7D\x5D"},
      {std::string("\0\r\x5D\x2A", 4), std::string("\0\r\x5D\x2A", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeAudio(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.escaped) << c.data;
  }
}

TEST(AudioEvent, HeaderThenTheEscapedLittleEndianSamples) {
  const int16_t samples[] = {0x000A, 0x7D7D, -1};
  std::string expected =
      "705-bits=16\n705-num_channels=1\n705-sample_rate=22050\n705-num_samples=3\n705-big_endian=0\n705-AUDIO";
  // Added on its own, as a zero byte inside the literal would end the text being appended.
  expected += '\0';
  expected += "\x7D\x2A";
  expected += '\0';
  expected += "\x7D\x5D\x7D\x5D\xFF\xFF\n705 AUDIO\n";
  EXPECT_EQ(AudioEvent(samples, 3, 22050), expected);
}

TEST(Events, MarkAndIconNamesStayOnTheirLine) {
  EXPECT_EQ(IndexMarkEvent("__spd_3"), "700-__spd_3\n700 INDEX MARK\n");
  // Line breaks in a name turn into spaces; otherwise the rest would read as another reply line.
  EXPECT_EQ(IndexMarkEvent("a\nb\rc"), "700-a b c\n700 INDEX MARK\n");
  EXPECT_EQ(SoundIconEvent("message"), "706-message\n706 ICON\n");
}

}  // namespace
}  // namespace sonvel::module
