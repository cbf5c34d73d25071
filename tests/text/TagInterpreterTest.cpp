/*
 * Feeds single in-text tags such as "#VOL=50%#" to the interpreter and checks the two things a
 * call yields: records in its Info stream, and a result holding the placement, part of speech,
 * voice and mode changes. TraceOf turns the stream into text, so most expectations are plain trace
 * lines. Several tests send many tags through one interpreter and expect the output of the latest
 * call alone, so each call has to start from a clean state. The static helpers that find a tag
 * name and read a number are tested directly, without an interpreter.
 */
#include "engine/text/TagInterpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/framework/Records.h"

namespace snv {
namespace {

// The records the interpreter wrote, as the trace shows them.
std::string TraceOf(TagInterpreter& tags) {
  // Walks the stream with First and then Next, which both fill r and return false at the end, so a
  // tag that wrote nothing gives "".
  std::string text;
  Stream& info = tags.Records().Info();
  RecordIterator it(info.Data(), info.Length());
  Record r;
  for (bool more = it.First(r); more; more = it.Next(r)) text += rec::TraceLine(r);
  return text;
}

// The tag is given with its "#" marks. The records are joined trace lines, each with its line
// feed, and "" means that the tag must write nothing.
struct RecordCase {
  const char* tag;
  const char* records;
};

// GoogleTest finds this by argument lookup and prints the tag in its messages; without it the
// struct would show as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.tag; }

// The tag spelt in letters, digits and "_": "#ACC=L+H*#" is ACC_LplusHstar.
std::string TagCaseName(const ::testing::TestParamInfo<RecordCase>& param) {
  // The two special names are needed because "" and "#" would both end up as an empty name, and
  // GoogleTest wants names that are non-empty, unique and made of letters, digits and "_".
  std::string tag = param.param.tag;
  if (tag.empty()) return "nothing";
  if (tag == "#") return "hash_alone";
  std::string name;
  for (char c : tag) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (c == '%') {
      // Signs that carry meaning are spelt out to keep names apart: "#IP=H%#" becomes IP_Hpct and
      // "#IP=H#" becomes IP_H, where dropping the sign would make them collide.
      name += "pct";
    } else if (c == '+') {
      name += "plus";
    } else if (c == '*') {
      name += "star";
    } else if (c == '-') {
      name += "minus";
    } else if (c != '#' && !name.empty() && name.back() != '_') {
      // A run of other characters gives one "_", and none at the front: "#RNG=?BEND=1#" becomes
      // RNG_BEND_1.
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class TagRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TagRecords, WritesTheRecordsOfTheTag) {
  TagInterpreter tags;
  tags.Interpret(GetParam().tag, true, 0);
  EXPECT_EQ(TraceOf(tags), GetParam().records) << GetParam().tag;
}

// DSRNG and USRNG store 100 minus the number, so 20 gives 80, and 130 stops at 0. LANG is traced
// in hex: 1031 is 0407. STYPE 65537 (0x10001) comes out as 1, its low 16 bits. A MIDI note is 12 *
// (octave + 2) plus its semitone: Eb3 is 60 + 3 = 63 and h2 is 48 + 11 = 59; c-3 would be -12 and
// writes nothing. In RNG a number without unit follows the item before it, so TEND=3 after TST=2st
// is type 2, value 30, while a leading START=50 reads as Hz.
INSTANTIATE_TEST_SUITE_P(
    Values, TagRecords,
    ::testing::Values(
        RecordCase{"#BPIT=r-1.5st#", "VMBasePitch (Type 130, Value -15)\n"},
        RecordCase{"#VOL=50%#", "VMVolume (Type 0, Value 50)\n"},
        RecordCase{"#VOL=-6db#", "VMVolume (Type 3, Value -60)\n"},
        RecordCase{"#PIT=r2st#", "VMPitch (Type 130, Value 20)\n"},
        RecordCase{"#INT=r-12.5%#", "VMIntonation (Type 128, Value -12)\n"},
        RecordCase{"#BSPD=r10%#", "VMBaseSpeed (Type 128, Value 10)\n"},
        RecordCase{"#BROUGH=20.5hz#", "VMBaseRoughness (Type 1, Value 205)\n"},
        RecordCase{"#BVOL=xyz#", "VMBaseVolume (Type 0, Value 0)\n"},
        RecordCase{"#DSRNG=130#", "VMRangeDownStep (Type 128, Value 0)\n"},
        RecordCase{"#DSRNG=20#", "VMRangeDownStep (Type 128, Value 80)\n"},
        RecordCase{"#USRNG=30#", "VMRangeUpStep (Type 128, Value 70)\n"},
        RecordCase{"#LANG=1031#", "SysLanguage (LanguageID 0407)\n"},
        RecordCase{"#PAU=500#", "AudioSilence (Time 500)\n"},
        RecordCase{"#PAU=abc#", "AudioSilence (Time 0)\n"},
        RecordCase{"#AFX=echo 200#", "AudioFX (Effect \"echo 200\")\n"},
        RecordCase{"#APTYPE=3#", "PCSentence (Info 00000003)\n"},
        RecordCase{"#IPTYPE=2#", "PCSentence (Info 00000002)\n"},
        RecordCase{"#STYPE=65537#", "PCSentence (Info 00000001)\n"},
        RecordCase{"#AP=L-L%#", "VMTone (ToBI: 0x2940 L-L%)\n"},
        RecordCase{"#IP=H%#", "VMTone (ToBI: 0x00c0 H%)\n"},
        RecordCase{"#IP=H#", ""},
        RecordCase{"#ACC=L+H*#", "PCAccent (Info 00000001)\nVMTone (ToBI: 0x20a0 L+H*)\n"},
        RecordCase{"#ACC=X#", ""},
        RecordCase{"#RP#", "PCRP (Info 00000001)\n"},
        RecordCase{"#noip#", "PCNoIP ()\n"},
        RecordCase{"#NOAP#", "PCNoAP ()\n"},
        RecordCase{"#NORP#", "PCNoRP ()\n"},
        RecordCase{"#FW#", "PCFunctional ()\n"},
        RecordCase{"#NOACC#", "PCNoAccent ()\n"},
        RecordCase{"#LASTACC#", "PCNoMoreAccent ()\n"},
        RecordCase{"#EMPH#", "PCEmphasize ()\n"},
        RecordCase{"#DS#", "PCDownStep ()\n"},
        RecordCase{"#US#", "PCUpStep ()\n"},
        RecordCase{"#MIDI=a4#", "VMBasePitch (Type 4, Value 81)\n"},
        RecordCase{"#MIDI=Eb3#", "VMBasePitch (Type 4, Value 63)\n"},
        RecordCase{"#MIDI=h2#", "VMBasePitch (Type 4, Value 59)\n"},
        RecordCase{"#MIDI=60#", "VMBasePitch (Type 4, Value 60)\n"},
        RecordCase{"#MIDI=FIS3#", "VMBasePitch (Type 4, Value 66)\n"},
        RecordCase{"#MIDI=as1#", "VMBasePitch (Type 4, Value 44)\n"},
        RecordCase{"#MIDI=x4#", ""},
        RecordCase{"#MIDI=70000#", ""},
        RecordCase{"#MIDI=c-3#", ""},
        RecordCase{"#RST#",
                   "VMBaseVolumeDefault ()\nVMBasePitchDefault ()\nVMBaseSpeedDefault ()\n"
                   "VMRangeDefault ()\nVMBaseRoughnessDefault ()\nVMBaseIntonationDefault ()\n"},
        RecordCase{"#RST=VOL RNG ROUGH INT#",
                   "VMBaseVolumeDefault ()\nVMRangeDefault ()\nVMBaseRoughnessDefault ()\n"
                   "VMBaseIntonationDefault ()\n"},
        RecordCase{"#rst=pitXYZspd#", "VMBasePitchDefault ()\nVMBaseSpeedDefault ()\n"},
        RecordCase{"#RNG=BST=100Hz BEND=80 MIN=5% MAX=r2#",
                   "VMRangeBaseStart (Type 1, Value 1000)\nVMRangeBaseEnd (Type 1, Value 800)\n"
                   "VMRangeMin (Type 0, Value 5)\nVMRangeMax (Type 128, Value 2)\n"},
        RecordCase{"#RNG=START=50 TST=2st TEND=3 MID=r1hz#",
                   "VMRangeStart (Type 1, Value 500)\nVMRangeTopStart (Type 2, Value 20)\n"
                   "VMRangeTopStop (Type 2, Value 30)\nVMRangeMid (Type 129, Value 10)\n"},
        RecordCase{"#RNG=?BEND=1#", "VMRangeBaseEnd (Type 1, Value 10)\n"},
        RecordCase{"#PHONE=a b#", ""}, RecordCase{"#COM=remark#", ""}, RecordCase{"#FOO=1#", ""},
        RecordCase{"#", ""}, RecordCase{"", ""}),
    TagCaseName);

// A number without "%" or unit reads in the parameter's own unit: percent
// for volume, speed and intonation, 0.1 Hz for pitch, the roughness scale.
TEST(TagInterpreter, ValuesWithoutUnitReadInTheParametersOwnUnit) {
  // Pitch scales to tenths, so 120 becomes 1200 and r-2.5 becomes -25. Roughness without a unit is
  // stored unscaled: 500 stays 500, although "20.5hz" gives 205 for BROUGH.
  const RecordCase cases[] = {
      {"#VOL=80#", "VMVolume (Type 0, Value 80)\n"},
      {"#SPD=r-10#", "VMSpeed (Type 128, Value -10)\n"},
      {"#BINT=120#", "VMBaseIntonation (Type 0, Value 120)\n"},
      {"#BPIT=120#", "VMBasePitch (Type 1, Value 1200)\n"},
      {"#PIT=r-2.5#", "VMPitch (Type 129, Value -25)\n"},
      {"#ROUGH=500#", "VMRoughness (Type 1, Value 500)\n"},
  };
  // Shared by the cases on purpose: records left over from the tag before would break the next
  // comparison.
  TagInterpreter tags;
  for (const RecordCase& c : cases) {
    tags.Interpret(c.tag, true, 0);
    EXPECT_EQ(TraceOf(tags), c.records) << c.tag;
  }
}

TEST(TagInterpreter, LongestNameWins) {
  // The text starts after the "#". "DSRNG=20" also begins with "DS", so the search must not settle
  // for the shorter name. Case is ignored and letters after the name don't matter: "noaccent"
  // finds NOACC.
  const std::pair<const char*, const char*> cases[] = {
      {"DSRNG=20", "DSRNG"}, {"DS", "DS"},       {"APTYPE=1", "APTYPE"}, {"AP=H%", "AP"},
      {"BROUGH", "BROUGH"},  {"ROUGH", "ROUGH"}, {"noaccent", "NOACC"},  {"IPTYPE", "IPTYPE"},
      {"LASTACC", "LASTACC"}, {"POS=NN", "POS"},
  };
  for (const auto& [text, name] : cases) {
    size_t length = 0;
    int index = TagInterpreter::FindTagName(text, length);
    // Has to stop the test on -1, which is no valid index for TagName below.
    ASSERT_GE(index, 0) << text;
    EXPECT_STREQ(TagInterpreter::TagName(index), name) << text;
    // The length covers the name alone, without "=" or value, so a caller can step to what
    // follows: 5 for "DSRNG=20".
    EXPECT_EQ(length, std::strlen(name)) << text;
  }
  size_t length = 0;
  EXPECT_EQ(TagInterpreter::FindTagName("XYZ", length), -1);
  EXPECT_EQ(length, 0u);
}

TEST(TagInterpreter, PlacementFollowsTheTag) {
  // Placement depends on the tag name and not on whether records were written: COM writes none and
  // still answers NextWord, while POS and unknown names answer None.
  const std::pair<const char*, TagPlacement> cases[] = {
      {"#STYPE=1#", TagPlacement::PreviousWord}, {"#IPTYPE=1#", TagPlacement::PreviousWord},
      {"#APTYPE=1#", TagPlacement::PreviousWord}, {"#IP=H%#", TagPlacement::PreviousWord},
      {"#AP=L-#", TagPlacement::PreviousWord},   {"#RP#", TagPlacement::PreviousWord},
      {"#SAMPA=a;b;c#", TagPlacement::OwnUnit},  {"#POS=NN#", TagPlacement::None},
      {"#FOO#", TagPlacement::None},             {"#VOL=50%#", TagPlacement::NextWord},
      {"#ACC=H*#", TagPlacement::NextWord},      {"#MARK=x#", TagPlacement::NextWord},
      {"#CTX=SPELL#", TagPlacement::NextWord},   {"#COM=x#", TagPlacement::NextWord},
  };
  TagInterpreter tags;
  for (const auto& [tag, placement] : cases) EXPECT_EQ(tags.Interpret(tag, true, 0).placement, placement) << tag;
}

TEST(TagInterpreter, BookmarkCarriesItsNameWithNul) {
  TagInterpreter tags;
  tags.Interpret("#MARK=kap1#", true, 0);
  Stream& info = tags.Records().Info();
  RecordIterator it(info.Data(), info.Length());
  Record r;
  ASSERT_TRUE(it.First(r));
  rec::BookMark mark;
  ASSERT_TRUE(rec::ReadBookMark(r, mark));
  ASSERT_EQ(mark.size, 5u);
  // The explicit length 5 takes in the literal's closing NUL; built from "kap1" alone, the
  // expected string would have 4 characters and never equal the record's 5.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mark.name), mark.size), std::string("kap1", 5));
  EXPECT_FALSE(it.Next(r));
}

TEST(TagInterpreter, SampaReportsItsWordOnlyWithAccounting) {
  TagInterpreter tags;
  // "#SAMPA=" is 7 characters, the transcription and its ";" 8 more.
  tags.Interpret("#SAMPA=h a l o;Hallo;NN#", true, 10);
  // The offset is the 10 passed in plus 7 plus 8, which is where "Hallo" starts in the source
  // text; the length 5 is that of the word.
  EXPECT_EQ(TraceOf(tags), "MsgWord (Offset 25, Length 5)\nUserSampa (Sampa h a l o, POS NN)\n");
  tags.Interpret("#SAMPA=h a l o;Hallo;NN#", false, 10);
  EXPECT_EQ(TraceOf(tags), "UserSampa (Sampa h a l o, POS NN)\n");
  // With neither word nor part of speech given there is no MsgWord, even though accounting is on,
  // and the part of speech stays empty.
  tags.Interpret("#SAMPA=aU#", true, 0);
  EXPECT_EQ(TraceOf(tags), "UserSampa (Sampa aU, POS )\n");
}

TEST(TagInterpreter, PartOfSpeechIsCutAtNineCharacters) {
  TagInterpreter tags;
  EXPECT_EQ(tags.Interpret("#POS=NN#", true, 0).partOfSpeech, std::optional<std::string>("NN"));
  // Twelve letters go in and nine come out. The value travels in the result and not as a record,
  // which the empty trace below confirms.
  EXPECT_EQ(tags.Interpret("#POS=ABCDEFGHIJKL#", true, 0).partOfSpeech, std::optional<std::string>("ABCDEFGHI"));
  EXPECT_EQ(TraceOf(tags), "");
}

TEST(TagInterpreter, VoiceItems) {
  TagInterpreter tags;
  // The items are separated by blanks and may each be left out. Gender and age come back as
  // numbers, the language as the decimal number written in the tag.
  const TagResult& r = tags.Interpret("#VOICE=NAME=Anna GENDER=FEMALE AGE=ADULT LANG=1031#", true, 0);
  ASSERT_TRUE(r.voice.has_value());
  EXPECT_EQ(r.voice->name, "Anna");
  EXPECT_EQ(r.voice->gender, 2);
  EXPECT_EQ(r.voice->age, 3);
  EXPECT_EQ(r.voice->language, 1031);

  struct AgeCase {
    const char* tag;
    int age;
    int gender;
  };
  // Ages count from CHILD = 1 to SENIOR = 4, with 0 for an unknown word. A missing gender is 0,
  // "male" in either case is 1, and other text such as "X" falls to 2, the same as FEMALE.
  const AgeCase ages[] = {{"#VOICE=AGE=CHILD GENDER=MALE#", 1, 1},
                          {"#VOICE=AGE=TEEN GENDER=male#", 2, 1},
                          {"#VOICE=AGE=SENIOR#", 4, 0},
                          {"#VOICE=AGE=WHATEVER GENDER=X#", 0, 2}};
  for (const AgeCase& c : ages) {
    const TagResult& v = tags.Interpret(c.tag, true, 0);
    ASSERT_TRUE(v.voice.has_value()) << c.tag;
    EXPECT_EQ(v.voice->age, c.age) << c.tag;
    EXPECT_EQ(v.voice->gender, c.gender) << c.tag;
    // The same interpreter has just read NAME=Anna, so an empty name also shows that the voice
    // items of an earlier call don't linger.
    EXPECT_EQ(v.voice->name, "") << c.tag;
  }

  // Names are cut at 63 characters, so 80 go in to pass that limit.
  std::string longName(80, 'x');
  const TagResult& cut = tags.Interpret("#VOICE=NAME=" + longName + "#", true, 0);
  ASSERT_TRUE(cut.voice.has_value());
  EXPECT_EQ(cut.voice->name, std::string(63, 'x'));
}

TEST(TagInterpreter, ContextSetsAndClearsModes) {
  struct ContextCase {
    const char* tag;
    // Three states: true switches the mode on, false switches it off, and nullopt leaves it as it
    // was.
    std::optional<bool> spell;
    std::optional<bool> noPause;
  };
  // SPELL and SILENT each touch their own mode and leave the other at nullopt. "normal" and a bare
  // "#CTX#" clear both, and an unknown word such as "SX" changes neither.
  const ContextCase cases[] = {
      {"#CTX=SPELL#", true, std::nullopt},  {"#CTX=spell#", true, std::nullopt},
      {"#CTX=SILENT#", std::nullopt, true}, {"#CTX=SX#", std::nullopt, std::nullopt},
      {"#CTX=normal#", false, false},       {"#CTX#", false, false},
  };
  TagInterpreter tags;
  for (const ContextCase& c : cases) {
    const TagResult& r = tags.Interpret(c.tag, true, 0);
    EXPECT_EQ(r.spellMode, c.spell) << c.tag;
    EXPECT_EQ(r.noSentencePause, c.noPause) << c.tag;
  }
}

TEST(TagInterpreter, ParameterValues) {
  struct ParameterCase {
    const char* text;
    uint8_t type;
    int32_t value;
    bool hasUnit;
    size_t length;
  };
  // The type is the unit (0 percent, 1 Hz, 2 st, 3 d), with 0x80 added for a leading "r". Percent
  // is whole, the rest counts in tenths with further digits dropped: 12.34Hz is 123, -0.55d is -5.
  // A number without unit is in tenths too, so R7 gives 70 and hasUnit tells the caller to pick
  // the unit. The length stops before a blank and is 0 when no number was read. The huge
  // percentage saturates at 2147483647 before the division by ten, which leaves 214748364.
  const ParameterCase cases[] = {
      {"50%", 0, 50, true, 3},          {"r-1.5st x", 0x82, -15, true, 7}, {"12.34Hz", 1, 123, true, 7},
      {"-0.55d", 3, -5, true, 6},       {"R7", 0x80, 70, false, 2},        {"abc", 0, 0, false, 0},
      {"", 0, 0, false, 0},             {"3h", 1, 30, true, 2},            {"99999999999%", 0, 214748364, true, 12},
  };
  for (const ParameterCase& c : cases) {
    ParameterValue p = TagInterpreter::ReadParameter(c.text);
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.hasUnit, c.hasUnit) << c.text;
    EXPECT_EQ(p.length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace snv
