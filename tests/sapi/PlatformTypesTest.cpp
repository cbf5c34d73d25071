/*
 * Checks the Windows-style types and helpers the SAPI engine is built on: structure layouts, GUID
 * text, stream formats, Windows-1252 conversion and task memory. The tests share no state and call
 * the platform functions directly, so a failure points at one helper. Expected values are written
 * out as literals, which keeps them independent of the code they check.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Unknown.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/sapi/StreamFormat.h"
#include "platform/text/CodePage.h"

namespace {

// Layouts that must match the 32-bit Windows declarations where pointers
// are four bytes; here they are checked for their field order.
TEST(SapiLayout, WaveFormatIsPackedEighteenBytes) {
  // The members add up to 2+2+4+4+2+2+2 = 18 bytes; without packing, the four-byte members would
  // round the size up to 20.
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nSamplesPerSec), 4u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, cbSize), 16u);
}

TEST(SapiLayout, FragmentFieldsInSapiOrder) {
  EXPECT_EQ(offsetof(SPVTEXTFRAG, pNext), 0u);
  // Pointers come before these fields, so their offsets vary with pointer size and just the order
  // is compared.
  EXPECT_LT(offsetof(SPVTEXTFRAG, State), offsetof(SPVTEXTFRAG, pTextStart));
  EXPECT_LT(offsetof(SPVTEXTFRAG, ulTextLen), offsetof(SPVTEXTFRAG, ulTextSrcOffset));
  EXPECT_EQ(offsetof(SPVSTATE, LangID), 4u);
  EXPECT_EQ(offsetof(SPVSTATE, EmphAdj), 8u);
  EXPECT_EQ(offsetof(SPVSTATE, PitchAdj), 20u);
  // PitchAdj starts at 20 and holds two four-byte values, which puts SilenceMSecs at 28.
  EXPECT_EQ(offsetof(SPVSTATE, SilenceMSecs), 28u);
  EXPECT_EQ(offsetof(SPEVENT, ullAudioStreamOffset), 8u);
}

TEST(ComGuid, TextRoundTripsAndRejectsMalformed) {
  EXPECT_EQ(platform::GuidToString(IID_ISpTTSEngineSite), "{9880499B-CCE9-11D2-B503-00C04F797396}");
  auto parsed = platform::GuidFromString("{a74d7c8e-4cc5-4f2f-a6eb-804dee18500e}");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(IsEqualGUID(*parsed, IID_ISpTTSEngine));
  // In order: empty text, no braces, a G among the hex digits, a plus for the first hyphen, and a
  // last group one digit short.
  for (const char* bad : {"", "A74D7C8E-4CC5-4F2F-A6EB-804DEE18500E", "{A74D7C8E-4CC5-4F2F-A6EB-804DEE18500G}",
                          "{A74D7C8E+4CC5-4F2F-A6EB-804DEE18500E}", "{A74D7C8E-4CC5-4F2F-A6EB-804DEE18500}"}) {
    EXPECT_FALSE(platform::GuidFromString(bad).has_value()) << bad;
  }
  EXPECT_FALSE(IsEqualGUID(IID_IUnknown, IID_IClassFactory));
}

TEST(SapiStreamFormat, ConvertsLikeSapi) {
  struct Case {
    SPSTREAMFORMAT format;
    DWORD rate;
    WORD bits, channels, blockAlign;
  };
  const Case cases[] = {
      {SPSF_8kHz8BitMono, 8000, 8, 1, 1},         {SPSF_11kHz16BitStereo, 11025, 16, 2, 4},
      {SPSF_22kHz16BitMono, 22050, 16, 1, 2},     {SPSF_44kHz16BitMono, 44100, 16, 1, 2},
      {SPSF_44kHz16BitStereo, 44100, 16, 2, 4},   {SPSF_48kHz16BitStereo, 48000, 16, 2, 4},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX wave{};
    ASSERT_TRUE(platform::StreamFormatToWaveFormat(c.format, wave)) << c.format;
    EXPECT_EQ(wave.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.nSamplesPerSec, c.rate);
    EXPECT_EQ(wave.wBitsPerSample, c.bits);
    EXPECT_EQ(wave.nChannels, c.channels);
    EXPECT_EQ(wave.nBlockAlign, c.blockAlign);
    // For 44.1 kHz 16-bit stereo this is 44100 * 4 = 176400 bytes per second.
    EXPECT_EQ(wave.nAvgBytesPerSec, c.rate * c.blockAlign);
    EXPECT_EQ(wave.cbSize, 0);
  }
  WAVEFORMATEX wave{};
  for (SPSTREAMFORMAT f : {SPSF_Default, SPSF_Text, SPSF_ExtendedAudioFormat, static_cast<SPSTREAMFORMAT>(40)}) {
    EXPECT_FALSE(platform::StreamFormatToWaveFormat(f, wave)) << f;
  }
}

TEST(CodePage, WideToAnsiMapsWindows1252) {
  struct Case {
    std::u16string wide;
    std::string ansi;
  };
  // Bytes 0x81 and 0x9D have no character of their own and map to the code point of equal value.
  // An unmappable character becomes one question mark, as does a whole surrogate pair or a lone
  // surrogate.
  const Case cases[] = {
      {u"Guten Tag", "Guten Tag"},
      {u"\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"},
      {u"\u20AC \u201E\u201C \u2013", "\x80 \x84\x93 \x96"},
      {u"\u0081\u009D", "\x81\x9D"},
      {u"a\u4E2Db", "a?b"},
      {u"\U0001F600", "?"},
      {u"x\xD800", "x?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::AnsiFromWide(c.wide.data(), c.wide.size()), c.ansi);
  }
}

TEST(CodePage, AnsiToWideRoundTripsEveryByte) {
  std::string all;
  // Counting starts at 1, so byte b sits at index b - 1; hence the "- 1" in the lookups below.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  platform::WideString wide = platform::WideFromAnsi(all.data(), all.size());
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
  EXPECT_EQ(wide[0xE4 - 1], u'\u00E4');
  EXPECT_EQ(platform::AnsiFromWide(wide.data(), wide.size()), all);
}

TEST(TaskMemory, AllocatesWritableBlocksAndFreesNull) {
  auto* block = static_cast<unsigned char*>(platform::TaskMemAlloc(64));
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  // Index 63 is the last byte of the block.
  block[63] = 2;
  platform::TaskMemFree(block);
  platform::TaskMemFree(nullptr);
}

}  // namespace
