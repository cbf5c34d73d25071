/*
 * Checks the sample codecs, the resampler and the zero-crossing search on plain byte buffers,
 * without a pool or a segment. Companded codes are compared with reference formulas or tables,
 * ADPCM with fixed decoder output, and encoders by sending their result back through the decoder.
 * Small helpers wrap a byte vector in a StoredSamples that only points at it, so the vector has to
 * outlive the call. The zero-crossing search runs as a parametrised suite whose cases state its
 * reach and its tie rule.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/signal/PcmCodecs.h"

namespace snv {
namespace {

// G.711 as the recommendation's tables define it: the code (after its
// inversion mask) is sign, segment and four mantissa bits, and each
// segment's interval midpoint is the decoded value.
int ReferenceALaw(uint8_t code) {
  // XOR with 0x55 undoes the alternate-bit inversion: 0xAA becomes 0xFF, which is positive,
  // segment 7, mantissa 15.
  int x = code ^ 0x55;
  int segment = (x >> 4) & 7;
  int mantissa = x & 15;
  // Segment 0 has no implied leading bit and the same step as segment 1. For 0xAA this gives (30 +
  // 33) << 6 = 4032, and the scale by 8 below makes it 32256.
  int magnitude13 = segment == 0 ? 2 * mantissa + 1 : (2 * mantissa + 33) << (segment - 1);
  return (x & 0x80) != 0 ? 8 * magnitude13 : -8 * magnitude13;
}

int ReferenceMuLaw(uint8_t code) {
  // Mu-law stores every bit inverted. The mask drops the high bits that integer promotion adds to
  // the complement.
  int x = ~code & 0xFF;
  int segment = (x >> 4) & 7;
  int mantissa = x & 15;
  // The bias of 33 is taken off after the shift, so segment 0 starts at exactly 0. Code 0x80
  // inverts to 0x7F: (63 << 7) - 33 = 8031, times 4 is 32124.
  int magnitude14 = ((2 * mantissa + 33) << segment) - 33;
  return (x & 0x80) != 0 ? -4 * magnitude14 : 4 * magnitude14;
}

TEST(PcmCodecsTest, G711ExpansionMatchesTheRecommendationForEveryCode) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DecodeALaw(static_cast<uint8_t>(code)), ReferenceALaw(static_cast<uint8_t>(code)));
    EXPECT_EQ(DecodeMuLaw(static_cast<uint8_t>(code)), ReferenceMuLaw(static_cast<uint8_t>(code)));
  }
  // The well-known end points.
  EXPECT_EQ(DecodeALaw(0xD5), 8);
  EXPECT_EQ(DecodeALaw(0x55), -8);
  EXPECT_EQ(DecodeALaw(0xAA), 32256);
  EXPECT_EQ(DecodeALaw(0x2A), -32256);
  EXPECT_EQ(DecodeMuLaw(0xFF), 0);
  EXPECT_EQ(DecodeMuLaw(0x80), 32124);
  EXPECT_EQ(DecodeMuLaw(0x00), -32124);
}

TEST(PcmCodecsTest, G711CompressionGivesBackEveryCodeFromItsValue) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    auto c = static_cast<uint8_t>(code);
    EXPECT_EQ(EncodeALaw(DecodeALaw(c)), c);
    // 0x7F is minus zero, which compresses as plus zero.
    EXPECT_EQ(EncodeMuLaw(DecodeMuLaw(c)), c == 0x7F ? 0xFF : c);
  }
  // Full-scale input lies beyond the largest decodable value, 32256 for A-law and 32124 for
  // mu-law, so the encoders must clip to the outermost code and not overflow into another segment.
  EXPECT_EQ(EncodeALaw(32767), 0xAA);
  EXPECT_EQ(EncodeALaw(-32768), 0x2A);
  EXPECT_EQ(EncodeMuLaw(32767), 0x80);
  EXPECT_EQ(EncodeMuLaw(-32768), 0x00);
}

TEST(PcmCodecsTest, Log8CodesDecodeByTheirFormula) {
  struct Case {
    uint8_t code;
    int value;
  };
  // The top bit set means positive. The low codes count in ones up to 31, codes from 0xA0 step by
  // 8 (0xBF is 31 * 8 = 248), and from 0xC0 each group of eight codes doubles the step: 0xC7 is
  // 256 + 7 * 32 = 480 and 0xF7 is 16384 + 7 * 2048 = 30720. The last eight codes of each sign are
  // full scale.
  const std::vector<Case> cases = {
      {0x80, 0},       {0x00, 0},          {0x85, 5},      {0x05, -5},     {0x9F, 31},    {0xA1, 8},
      {0xBF, 248},     {0xC0, 256},        {0xC7, 480},    {0xC8, 512},    {0xF0, 16384}, {0xF7, 30720},
      {0xF8, 32767},   {0xFF, 32767},      {0x78, -32768}, {0x7F, -32768}, {0x47, -480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DecodeLog8(c.code), c.value);
  }
}

TEST(PcmCodecsTest, Log8CompressionTakesTheNearestCode) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    int16_t value = DecodeLog8(static_cast<uint8_t>(code));
    // Values are compared and not codes, because several codes share a value: 0x00 and 0x80 are
    // both 0, and 0xF8 and 0xFF are both 32767.
    EXPECT_EQ(DecodeLog8(EncodeLog8(value)), value);
  }
  // 260 lies between 256 and 288. Below, -1000 is 24 away from -1024 but 40 away from -960, where
  // the step is 64.
  EXPECT_EQ(DecodeLog8(EncodeLog8(260)), 256);
  EXPECT_EQ(DecodeLog8(EncodeLog8(-1000)), -1024);
  EXPECT_EQ(DecodeLog8(EncodeLog8(-32768)), -32768);
}

TEST(PcmCodecsTest, Unsigned8IsTheTopByteAroundSilenceAt128) {
  EXPECT_EQ(DecodeUnsigned8(128), 0);
  EXPECT_EQ(DecodeUnsigned8(0), -32768);
  EXPECT_EQ(DecodeUnsigned8(255), 32512);
  EXPECT_EQ(ToUnsigned8(0), 128);
  // The shift rounds towards minus infinity, so -1 has the top byte -1 and lands at 127, one below
  // silence.
  EXPECT_EQ(ToUnsigned8(-1), 127);
  EXPECT_EQ(ToUnsigned8(32767), 255);
  EXPECT_EQ(ToUnsigned8(-32768), 0);
}

// Decodes count samples starting at sample index first, which is a sample position and not a byte
// offset.
std::vector<int16_t> Decode(const std::vector<uint8_t>& bytes, uint16_t format, uint32_t count, uint32_t first = 0) {
  StoredSamples source{bytes.data(), bytes.size(), format, first, count};
  std::vector<int16_t> out;
  EXPECT_TRUE(DecodeSamples(source, out));
  return out;
}

// Python's audioop.adpcm2lin (the Intel/DVI reference algorithm) on the
// same nibbles, given to it high nibble first as it reads them.
TEST(PcmCodecsTest, ImaAdpcmDecodesLowNibbleFirstAsTheReferenceDecoder) {
  // The first byte shows the order: low nibble 7 at the initial step 7 adds 0 + 7 + 3 + 1 = 11,
  // then high nibble 0 at step 16 adds 16 / 8 = 2, which gives 13.
  const std::vector<uint8_t> bytes = {0x07, 0x77, 0x8F, 0x3A, 0x00, 0xF1, 0x5C, 0x96, 0x44, 0xE2};
  const std::vector<int16_t> reference = {11,   13,   38, 94,  -29, -46, -127, -25, -12,  0,
                                          33, -117, -311, -24, 474, 270, 825,  1497, 1949, 880};
  EXPECT_EQ(Decode(bytes, ImaAdpcm, 20), reference);
  // Growing steps saturate at the top of the 16-bit range.
  std::vector<int16_t> loud = Decode(std::vector<uint8_t>(40, 0x77), ImaAdpcm, 80);
  EXPECT_EQ(loud.back(), 32767);
}

// One byte holds two samples. The third has no nibble and repeats 13, unlike a short Linear16 run,
// which is filled with zeros.
TEST(PcmCodecsTest, ImaAdpcmSamplesBeyondTheStoredNibblesRepeatTheLastOne) {
  const std::vector<uint8_t> bytes = {0x07};
  EXPECT_EQ(Decode(bytes, ImaAdpcm, 3), (std::vector<int16_t>{11, 13, 13}));
}

TEST(PcmCodecsTest, AnImaAdpcmRunThatStartsLaterKeepsTheStateOfTheSamplesBeforeIt) {
  const std::vector<uint8_t> bytes = {0x07, 0x77, 0x8F, 0x3A, 0x00, 0xF1};
  std::vector<int16_t> all = Decode(bytes, ImaAdpcm, 12);
  // Sample 5 sits in the high nibble of the third byte. Its value depends on the predictor and
  // step left by samples 0 to 4, so the decoder has to run through those before it delivers
  // anything.
  EXPECT_EQ(Decode(bytes, ImaAdpcm, 7, 5), std::vector<int16_t>(all.begin() + 5, all.end()));
}

TEST(PcmCodecsTest, ImaAdpcmEncodingFollowsASineAndDecodesToTheEncodersOwnPrediction) {
  std::vector<int16_t> sine(2000);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<int16_t>(12000 * std::sin(0.05 * double(i)));
  std::vector<uint8_t> coded = EncodeSamples(sine.data(), sine.size(), ImaAdpcm);
  ASSERT_EQ(coded.size(), 1000u);
  std::vector<int16_t> decoded = Decode(coded, ImaAdpcm, 2000);
  double signal = 0, noise = 0;
  // The first 100 samples are left out because the coder starts at its smallest step and needs
  // some samples to catch up with the sine.
  for (size_t i = 100; i < sine.size(); ++i) {
    signal += double(sine[i]) * sine[i];
    noise += double(sine[i] - decoded[i]) * (sine[i] - decoded[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 25.0) << "signal to noise in dB";
  EXPECT_EQ(EncodeSamples(sine.data(), 5, ImaAdpcm).size(), 2u) << "an odd last sample is not stored";
}

TEST(PcmCodecsTest, StoredByteCounts) {
  EXPECT_EQ(StoredBytes(Linear16, 7), 14u);
  // Two samples share a byte and the division truncates, so 7 samples take 3 bytes. In the other
  // direction 7 bytes give 14 samples, while 7 bytes of Linear16 hold only 3 whole ones.
  EXPECT_EQ(StoredBytes(ImaAdpcm, 7), 3u);
  EXPECT_EQ(StoredBytes(Log8, 7), 7u);
  EXPECT_EQ(SamplesInBytes(Linear16, 7), 3u);
  EXPECT_EQ(SamplesInBytes(ImaAdpcm, 7), 14u);
}

std::vector<uint8_t> Linear(const std::vector<int16_t>& samples) {
  return EncodeSamples(samples.data(), samples.size(), Linear16);
}

std::vector<int16_t> AsLinear(const std::vector<uint8_t>& bytes) {
  // Samples are stored low byte first, and an odd trailing byte is dropped by the division.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return samples;
}

// Runs the whole source through the resampler with the largest limit the tests use, 65535 samples,
// and checks the status before handing back the output bytes.
std::vector<uint8_t> Resampled(const std::vector<uint8_t>& bytes, uint16_t format, uint32_t count, uint32_t from,
                               uint32_t to, uint16_t output = Linear16, int expectedStatus = StatusOk) {
  StoredSamples source{bytes.data(), bytes.size(), format, 0, count};
  std::vector<uint8_t> out;
  EXPECT_EQ(DecodeAndResample(source, from, to, output, 65535, out), expectedStatus);
  return out;
}

// Output sample k reads source position k / 2. The last one falls at 3.5, beyond the final sample,
// and so holds -300 instead of interpolating towards something outside the run.
TEST(PcmCodecsTest, DoublingTheRateInterpolatesHalfwayAndRepeatsTheLastSample) {
  std::vector<uint8_t> ramp = Linear({0, 100, 300, -300});
  EXPECT_EQ(AsLinear(Resampled(ramp, Linear16, 4, 22050, 44100)),
            (std::vector<int16_t>{0, 50, 100, 200, 300, 0, -300, -300}));
}

TEST(PcmCodecsTest, ResamplingCountsAndPositions) {
  struct Case {
    const char* name;
    uint32_t from;
    uint32_t to;
    std::vector<int16_t> expected;
  };
  const std::vector<int16_t> source = {0, 1000, 2000, 3000, 4000, 5000};
  // The output count is the source count times to / from: 6 samples at two thirds give 4, read at
  // 0, 1.5, 3 and 4.5. At 3 / 2 the step of two thirds is cut off in fixed point, so the third
  // step lands just short of 2000 / 1000 and yields 1333, then 1999 where exact arithmetic would
  // give 2000.
  const std::vector<Case> cases = {
      {"equal rates copy", 16000, 16000, source},
      {"target 0 means the source rate", 16000, 0, source},
      {"halving takes every second sample", 44100, 22050, {0, 2000, 4000}},
      {"two thirds", 33075, 22050, {0, 1500, 3000, 4500}},
      {"upsampling by 3 / 2, the step truncated", 16000, 24000, {0, 666, 1333, 1999, 2666, 3333, 3999, 4666, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsLinear(Resampled(Linear(source), Linear16, 6, c.from, c.to)), c.expected);
  }
}

TEST(PcmCodecsTest, Unsigned8OutputIsTheTopBytePlus128) {
  std::vector<uint8_t> source = Linear({0, 256, -256, 32767, -32768});
  EXPECT_EQ(Resampled(source, Linear16, 5, 8000, 8000, Unsigned8), (std::vector<uint8_t>{128, 129, 127, 255, 0}));
  // 0xD5 decodes to 8, whose top byte is 0, and 0xAA to 32256, whose top byte is 126.
  std::vector<uint8_t> alaw = {0xD5, 0xAA};
  EXPECT_EQ(Resampled(alaw, ALaw, 2, 8000, 8000, Unsigned8), (std::vector<uint8_t>{128, 254}));
}

TEST(PcmCodecsTest, UnsupportedConversionsAndEmptyResultsFail) {
  struct Case {
    const char* name;
    uint16_t format;
    uint16_t output;
    uint32_t count;
    uint32_t from;
    uint32_t to;
  };
  // The rate cases fail on the computed count: 4 * 8000 / 44100 truncates to 0, and 4 * 65535 / 1
  // is 262140, above the limit. Each case differs from a valid call in one respect.
  const std::vector<Case> cases = {
      {"Log8 to Unsigned8", Log8, Unsigned8, 4, 8000, 8000},
      {"an unknown source format", 6, Linear16, 4, 8000, 8000},
      {"a storage format as output", Linear16, ALaw, 4, 8000, 8000},
      {"no samples", Linear16, Linear16, 0, 8000, 8000},
      {"a result of no samples", Linear16, Linear16, 4, 44100, 8000},
      {"a result above 65535 samples", Linear16, Linear16, 4, 1, 65535},
      {"no source rate", Linear16, Linear16, 4, 0, 8000},
  };
  // Eight bytes cover four Linear16 samples, so no case fails for want of input.
  std::vector<uint8_t> bytes(8, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredSamples source{bytes.data(), bytes.size(), c.format, 0, c.count};
    // Known contents in the output show that a failed call does not clear or resize it.
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_EQ(DecodeAndResample(source, c.from, c.to, c.output, 65535, out), StatusNoMemory);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << "left as it was";
  }
  EXPECT_TRUE(CanConvert(Log8, Linear16));
  EXPECT_TRUE(CanConvert(ImaAdpcm, Unsigned8));
}

TEST(PcmCodecsTest, ARunReadsNoStoredByteBeyondItsBuffer) {
  // Fewer bytes than the run claims: the missing samples are silence.
  std::vector<uint8_t> bytes = Linear({500, 600});
  bytes.push_back(0x7F);  // half a sample
  EXPECT_EQ(AsLinear(Resampled(bytes, Linear16, 4, 8000, 8000)), (std::vector<int16_t>{500, 600, 0, 0}));
}

// One search: the run, the position asked for and the index expected back. Samples are ints so
// that signed 16-bit and unsigned 8-bit values fit the same list.
struct SnapCase {
  std::string name;
  uint16_t format;
  std::vector<int> samples;
  uint32_t position;
  uint32_t expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the object's bytes.
void PrintTo(const SnapCase& c, std::ostream* out) { *out << c.name; }

class SnapTest : public ::testing::TestWithParam<SnapCase> {};

// Linear16 searches up to 4 samples back and 5 ahead, and the nearer crossing wins: from 5,
// crossings at 2 and 7 give 7. A tie keeps the position. Unsigned8 searches only ahead.
TEST_P(SnapTest, MovesToTheNearestUpwardZeroCrossing) {
  const SnapCase& c = GetParam();
  std::vector<uint8_t> bytes;
  for (int s : c.samples) {
    if (c.format == Linear16) {
      bytes.push_back(static_cast<uint8_t>(s & 0xFF));
      bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    } else {
      bytes.push_back(static_cast<uint8_t>(s));
    }
  }
  EXPECT_EQ(SnapToUpwardZeroCrossing(bytes.data(), static_cast<uint32_t>(c.samples.size()), c.format, c.position),
            c.expected);
}

// Upward crossings: sample k-1 <= 0 and sample k >= 0 (128 for 8-bit).
const std::vector<SnapCase> SnapCases = {
    {"a crossing 2 back", Linear16, {5, 5, -3, 4, 5, 5, 5, 5, 5, 5}, 5, 3},
    {"a crossing 4 back is the farthest", Linear16, {5, -3, 4, 5, 5, 5, 5, 5, 5, 5}, 6, 2},
    {"5 back is too far", Linear16, {-3, 4, 5, 5, 5, 5, 5, 5, 5, 5}, 6, 6},
    {"a crossing 3 ahead", Linear16, {5, 5, 5, 5, 5, 5, -1, 0, 5, 5}, 4, 7},
    {"a crossing 5 ahead is the farthest", Linear16, {5, 5, 5, 5, 5, -1, 0, 5, 5, 5}, 1, 6},
    {"6 ahead is too far", Linear16, {5, 5, 5, 5, 5, 5, -1, 0, 5, 5}, 1, 1},
    {"the nearer of two", Linear16, {5, -1, 2, 5, 5, 5, -1, 2, 5, 5}, 5, 7},
    {"two equally far keep the position", Linear16, {5, -1, 2, 5, 5, -1, 2, 5, 5, 5}, 4, 4},
    {"none keeps the position", Linear16, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 4, 4},
    {"a crossing at the position stays", Linear16, {5, 5, -2, 2, 5, 5, 5, 5, 5, 5}, 3, 3},
    {"a crossing at the last sample counts", Linear16, {5, 5, 5, 5, 5, 5, 5, -1, 3}, 5, 8},
    {"a position beyond the samples is kept", Linear16, {-1, 1, -1, 1}, 4, 4},
    {"8-bit looks ahead only", Unsigned8, {130, 120, 140, 130, 130, 130, 100, 128, 130, 130}, 3, 7},
    {"8-bit does not look back", Unsigned8, {130, 120, 140, 130, 130, 130, 130, 130, 130, 130}, 3, 3},
};

std::string SnapName(const ::testing::TestParamInfo<SnapCase>& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, and two cases must not map to the
  // same name. The cast is needed because isalnum is undefined for negative char values.
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, SnapTest, ::testing::ValuesIn(SnapCases), SnapName);

}  // namespace
}  // namespace snv
