/*
 * Pins down three text and byte formats: UTF-8 to UTF-16 conversion, the 44-byte WAV header with
 * the audio behind it, and the JSON line written for a speech event. The conversion cases run both
 * ways, and malformed UTF-8 must throw with the byte position in its message. The WAV file test
 * writes through a stdio handle that the test itself opens and closes, then compares the file with
 * a header built separately for the same length.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sonvel/EventLog.h"
#include "tools/enginehost/Utf16.h"
#include "tools/sonvel/WavWriter.h"

namespace sonvel {
namespace {

TEST(Utf16, ConvertsEveryLengthOfSequence) {
  struct Case {
    std::string utf8;
    Utf16String utf16;
  };
  // One to four UTF-8 bytes per character; U+1F600 takes four bytes and two UTF-16 units. The
  // literal with "e" is split because a hex escape would otherwise swallow the letter as another
  // digit.
  const std::vector<Case> cases = {
      {"Hallo", u"Hallo"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DFe"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf8FromUtf16(c.utf16.data(), c.utf16.size()), c.utf8);
  }
}

TEST(Utf16, RejectsWhatIsNotUtf8AtItsByte) {
  struct Case {
    std::string text;
    const char* message;
  };
  // The position is that of the byte that starts the bad sequence, not of the place where it
  // breaks off: "a\xE2\x82" ends after byte 2 but reports byte 1.
  const std::vector<Case> cases = {
      {"ab\xFC", "not UTF-8 text (byte 2)"},            // Latin-1 ü
      {"\xC3", "not UTF-8 text (byte 0)"},              // cut short
      {"a\xE2\x82", "not UTF-8 text (byte 1)"},         // cut short
      {"\xC0\xAF", "not UTF-8 text (byte 0)"},          // overlong
      {"\xED\xA0\x80", "not UTF-8 text (byte 0)"},      // a surrogate
      {"\xF4\x90\x80\x80", "not UTF-8 text (byte 0)"},  // beyond U+10FFFF
      {"x\x80", "not UTF-8 text (byte 1)"},             // a lone continuation
  };
  for (const Case& c : cases) {
    // A try block instead of EXPECT_THROW, because the message is compared as well. ADD_FAILURE
    // does not throw, so the remaining cases still run.
    try {
      Utf16FromUtf8(c.text);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The way back does not throw: a surrogate without its partner becomes U+FFFD, the bytes EF BF
  // BD, and the text around it is kept.
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(Utf8FromUtf16(lone, 3),
            "a\xEF\xBF\xBD"
            "b");
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // which the size check of the caller then reports.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WavWriter, HeaderMatchesTheFormat) {
  std::vector<unsigned char> h = WavWriter::Header(44100, 16, 2, 1000);
  ASSERT_EQ(h.size(), 44u);
  // Puts little-endian fields together byte by byte, so the result does not depend on the host.
  // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
  // bit.
  auto u32 = [&](size_t at) {
    return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 1000 + 44 - 8 = 1036.
  EXPECT_EQ(u32(4), 1036u);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1);
  EXPECT_EQ(u16(22), 2);
  EXPECT_EQ(u32(24), 44100u);
  // Bytes per second: 44100 frames of 2 channels * 2 bytes = 176400.
  EXPECT_EQ(u32(28), 176400u);
  EXPECT_EQ(u16(32), 4);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
  EXPECT_EQ(u32(40), 1000u);
}

TEST(WavWriter, FileHoldsTheAudioAfterAFinishedHeader) {
  struct Case {
    std::vector<unsigned char> audio;
    size_t fileSize;  // odd data is padded to an even chunk
  };
  // 44 + 4 = 48, and 44 + 3 + 1 pad byte = 48 as well; without audio the header stands alone.
  const std::vector<Case> cases = {{{1, 2, 3, 4}, 48}, {{9, 8, 7}, 48}, {{}, 44}};
  std::string path = testing::TempDir() + "/sonvel-writer.wav";
  for (const Case& c : cases) {
    {
      std::FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      WavWriter wav(out, path, 8000, 8, 1);
      wav.Append(c.audio.data(), c.audio.size());
      // Finish must come before fclose, and fclose before the file is read back, since stdio may
      // still hold bytes in its buffer.
      wav.Finish();
      std::fclose(out);
    }
    std::string file = ReadAll(path);
    ASSERT_EQ(file.size(), c.fileSize);
    // The header carries the true length, 3 for the odd case, and not the padded 4.
    std::vector<unsigned char> header = WavWriter::Header(8000, 8, 1, static_cast<uint32_t>(c.audio.size()));
    EXPECT_EQ(file.substr(0, 44), std::string(header.begin(), header.end()));
    EXPECT_EQ(file.substr(44, c.audio.size()), std::string(c.audio.begin(), c.audio.end()));
  }
  std::remove(path.c_str());
  // A file that takes nothing: the writer says so when it finishes.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  WavWriter wav(full, "/dev/full", 8000, 8, 1);
  // Opening /dev/full works and writing to it fails for lack of space. Two bytes can wait in the
  // stdio buffer, so neither the constructor nor Append may throw here; the error has to surface
  // in Finish.
  wav.Append("\1\2", 2);
  EXPECT_THROW(wav.Finish(), std::runtime_error);
  std::fclose(full);
}

TEST(EventLog, OneJsonObjectPerEvent) {
  const WCHAR name[] = u"mark \"1\"\\\u00E4";
  struct Case {
    SPEVENT event;
    const char* line;
  };
  // Fields in order: id, lParam type, stream number, offset, wParam, lParam. The lParam type
  // decides the output: a string is read through the pointer and escaped, a null string becomes
  // null, and other values print as signed numbers. An id without a name falls back to its number,
  // as in SPEI_40.
  const Case cases[] = {
      {{SPEI_SENTENCE_BOUNDARY, SPET_LPARAM_IS_UNDEFINED, 0, 0, 11, 0},
       "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":11,\"lParam\":0}"},
      {{SPEI_WORD_BOUNDARY, SPET_LPARAM_IS_UNDEFINED, 0, 88200, 5, 6},
       "{\"event\":\"SPEI_WORD_BOUNDARY\",\"offset\":88200,\"wParam\":5,\"lParam\":6}"},
      {{SPEI_PHONEME, SPET_LPARAM_IS_UNDEFINED, 0, 4, 0x000A0021, -1},
       "{\"event\":\"SPEI_PHONEME\",\"offset\":4,\"wParam\":655393,\"lParam\":-1}"},
      {{SPEI_TTS_BOOKMARK, SPET_LPARAM_IS_STRING, 0, 2, 9, reinterpret_cast<LPARAM>(name)},
       "{\"event\":\"SPEI_TTS_BOOKMARK\",\"offset\":2,\"wParam\":9,\"lParam\":\"mark \\\"1\\\"\\\\\xC3\xA4\"}"},
      {{SPEI_TTS_BOOKMARK, SPET_LPARAM_IS_STRING, 0, 0, 0, 0},
       "{\"event\":\"SPEI_TTS_BOOKMARK\",\"offset\":0,\"wParam\":0,\"lParam\":null}"},
      {{40, SPET_LPARAM_IS_UNDEFINED, 0, 0, 0, 0}, "{\"event\":\"SPEI_40\",\"offset\":0,\"wParam\":0,\"lParam\":0}"},
  };
  for (const Case& c : cases) EXPECT_EQ(EventLine(c.event), c.line);
}

}  // namespace
}  // namespace sonvel
