#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/fonts/Component.h"
#include "engine/fonts/FontReadings.h"
#include "engine/fonts/FontWriter.h"
#include "tests/fonts/RawBytes.h"

namespace snv {
namespace {

using namespace rawbytes;

struct FlagCase {
  uint32_t flags;
  VoiceGender gender;
  VoiceAge age;
};

std::string FlagText(uint32_t flags) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", flags);
  return text;
}

void PrintTo(const FlagCase& c, std::ostream* out) { *out << "FLAG " << FlagText(c.flags); }

class FlagWords : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagWords, LaterRowsOfTheTableWin) {
  EXPECT_EQ(GenderFromFlags(GetParam().flags), GetParam().gender);
  EXPECT_EQ(AgeFromFlags(GetParam().flags), GetParam().age);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagWords,
                         ::testing::Values(FlagCase{0x00120000, VoiceGender::Female, VoiceAge::Adult},
                                           FlagCase{0x00010000, VoiceGender::Male, VoiceAge::Unknown},
                                           FlagCase{0x00030000, VoiceGender::Female, VoiceAge::Unknown},
                                           FlagCase{0x003C0000, VoiceGender::Unknown, VoiceAge::Senior},
                                           FlagCase{0x001D0000, VoiceGender::Male, VoiceAge::Adult},
                                           FlagCase{0x000C0000, VoiceGender::Unknown, VoiceAge::Teen},
                                           FlagCase{0x00040001, VoiceGender::Unknown, VoiceAge::Child},
                                           FlagCase{0xFFC0FFFF, VoiceGender::Unknown, VoiceAge::Unknown}),
                         [](const ::testing::TestParamInfo<FlagCase>& param) { return "flag_" + FlagText(param.param.flags); });

VoiceReading ReadVoice(const Bytes& file, int expected) {
  VoiceReading reading;
  EXPECT_EQ(ReadVoiceForManager(file.data(), file.size(), reading), expected);
  return reading;
}

TEST(ManagerReading, FemaleAdultFromTheFlag) {
  FontWriter font({2026, 1, 1, 0, 0});
  FontWriter::AddVoice(font.Body(), MakeTestUuid(0xF1), "Sonvel Anna", "anna", 0x00120000, {});
  VoiceReading reading = ReadVoice(font.Bytes(), 1);
  EXPECT_EQ(reading.name, "Sonvel Anna");
  EXPECT_EQ(reading.gender, VoiceGender::Female);
  EXPECT_EQ(reading.age, VoiceAge::Adult);
  EXPECT_STREQ(GenderWord(reading.gender), "Female");
  EXPECT_STREQ(AgeWord(reading.age), "Adult");
}

TEST(ManagerReading, WalksTheFirstFontDepthFirstAndLaterLeavesWin) {
  Bytes body = Box("PHFX", Leaf("NAME", Text("Regeln"))) +
               Box("FONT", Leaf("NAME", Text(std::string("Erst\0", 5))) + Leaf("FLAG", U32(0x00110000)) +
                               Box("SUBC", Leaf("NAME", Text("Zweit")) + Leaf("FLAG", Bytes{0, 0, 2}))) +
               Box("FONT", Leaf("NAME", Text("Andere Stimme")) + Leaf("FLAG", U32(0x00220000)));
  VoiceReading reading = ReadVoice(FileHeader() + body, 1);
  EXPECT_EQ(reading.name, "Zweit");
  EXPECT_EQ(reading.gender, VoiceGender::Male) << "a FLAG of 3 bytes is not read";
  EXPECT_EQ(reading.age, VoiceAge::Adult);
}

TEST(ManagerReading, NoNameOrNoFontIsNotAVoice) {
  ReadVoice(FileHeader() + Box("FONT", Leaf("NAME", Bytes{0, 'x'}) + Leaf("FLAG", U32(0x00120000))), 0);
  ReadVoice(FileHeader() + Box("PHFX", Leaf("NAME", Text("Regeln"))), 0);
  ReadVoice(FileHeader() + Leaf("FONT", Text("leaf")), 0);
  ReadVoice(Bytes{'S', 'N', 'V'}, 0);
}

SetupReading ReadSetup(const Bytes& file, int expected) {
  MemorySource source(file.data(), file.size());
  SetupReading reading;
  EXPECT_EQ(ReadFontForSetup(source, reading), expected);
  return reading;
}

TEST(SetupReadingTest, IdentityIsTheFirstUuidDepthFirst) {
  Bytes body = Box("PHFX", Leaf("NAME", Text("x")) + Box("SUBC", UuidLeaf(1)) + UuidLeaf(2)) + UuidLeaf(3);
  SetupReading reading = ReadSetup(FileHeader(true, "SNV4", "0100", "202612181130") + body, 1);
  EXPECT_TRUE(reading.isFont);
  EXPECT_TRUE(reading.hasIdentity);
  EXPECT_EQ(reading.identity, MakeTestUuid(1));
  EXPECT_EQ(reading.time, (CreationTime{2026, 12, 18, 11, 30}));
}

TEST(SetupReadingTest, OnlyTypeSnv4IsAFont) {
  EXPECT_FALSE(ReadSetup(FileHeader(false, "SNV3") + UuidLeaf(1), 0).isFont);
  EXPECT_FALSE(ReadSetup(Text("RIFF") + Text("SNV40100202612181130"), 0).isFont);
  SetupReading empty = ReadSetup(FileHeader(), 1);
  EXPECT_TRUE(empty.isFont);
  EXPECT_FALSE(empty.hasIdentity);
}

TEST(SetupReadingTest, DamageBeforeTheFirstUuidLeavesNoIdentity) {
  Bytes body = rawbytes::RawChunk("BAD_", 0x80000100u, Bytes{}) + UuidLeaf(1);
  EXPECT_FALSE(ReadSetup(FileHeader() + body, 1).hasIdentity);
}

struct NewerCase {
  CreationTime a, b;
  bool aNewer;
};

std::string TimeText(const CreationTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u%02u%02u_%02u%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                unsigned{t.hour}, unsigned{t.minute});
  return text;
}

void PrintTo(const NewerCase& c, std::ostream* out) { *out << TimeText(c.a) << " after " << TimeText(c.b); }

class SetupNewer : public ::testing::TestWithParam<NewerCase> {};

TEST_P(SetupNewer, ComparesYearMonthDayHourMinute) {
  SetupReading a, b;
  a.time = GetParam().a;
  b.time = GetParam().b;
  EXPECT_EQ(IsNewerFont(a, b), GetParam().aNewer);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupNewer,
                         ::testing::Values(NewerCase{{2026, 1, 1, 0, 0}, {2025, 12, 31, 23, 59}, true},
                                           NewerCase{{2026, 2, 1, 0, 0}, {2026, 1, 31, 0, 0}, true},
                                           NewerCase{{2026, 1, 1, 10, 0}, {2026, 1, 1, 9, 59}, true},
                                           NewerCase{{2026, 1, 1, 10, 1}, {2026, 1, 1, 10, 1}, false},
                                           NewerCase{{2026, 1, 1, 10, 0}, {2026, 1, 1, 10, 1}, false}),
                         [](const ::testing::TestParamInfo<NewerCase>& param) {
                           return TimeText(param.param.a) + "_after_" + TimeText(param.param.b);
                         });

TEST(SetupReadingTest, SameIdentityIsTheSameVoice) {
  SetupReading a, b, none;
  a.hasIdentity = b.hasIdentity = true;
  a.identity = b.identity = MakeTestUuid(1);
  EXPECT_TRUE(IsSameVoice(a, b));
  b.identity = MakeTestUuid(2);
  EXPECT_FALSE(IsSameVoice(a, b));
  EXPECT_FALSE(IsSameVoice(none, none)) << "two files without identity are not one voice";
}

}  // namespace
}  // namespace snv
