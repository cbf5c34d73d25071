/*
 * Runs call marks through IntonationMarks one stage at a time and compares the result as short
 * text. Records written with Call go in through Read; the table-driven tests instead fill Units()
 * from text, so Normalise, MovePhraseMarksToPhraseEnds and Suppress are checked apart from Read
 * and from one another. ParseMarks and MarksText are the two directions of the same notation, and
 * a mark added to one must be added to the other.
 */
#include "engine/prosody/IntonationMarks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/prosody/IntonationUnits.h"

// The marks of a call written as one word per unit: "w" for a word or "b"
// for a unit without phonemes (a bookmark), then its marks, e.g.
// "w:ip1,ap1,rp1,acc1". Marks that are 0 are left out.

namespace snv {
namespace {

using intonationtest::Call;

// The fields come out in a fixed order, so two equal units give equal strings and an expected
// string must keep that order: ip, ap, rp, bt, acc, no. A word without marks is just "w".
std::string MarksText(const UnitMarks& m) {
  std::ostringstream out;
  out << (m.word ? "w" : "b");
  const char* separator = ":";
  auto field = [&](const char* name, uint8_t value) {
    if (value == 0) return;
    // Without the widening to int the stream would print the uint8_t as a character. The separator
    // is ":" for the first mark written and "," from then on, whichever mark comes first.
    out << separator << name << int{value};
    separator = ",";
  };
  field("ip", m.ip);
  field("ap", m.ap);
  field("rp", m.rp);
  field("bt", m.boundaryTone);
  field("acc", m.accent);
  field("no", m.suppression);
  return out.str();
}

std::vector<std::string> MarksText(const IntonationMarks& marks) {
  std::vector<std::string> out;
  for (const UnitMarks& m : marks.Units()) out.push_back(MarksText(m));
  return out;
}

// The check is non-fatal because gtest's ASSERT macros cannot be used in a function that returns a
// value; after a failed read the caller still gets the marks object.
IntonationMarks Read(const Call& call) {
  IntonationMarks marks;
  EXPECT_TRUE(marks.Read(call.Units(), call.Length()));
  return marks;
}

TEST(IntonationMarks, RecordsSetTheMarksOfTheirUnit) {
  Call call;
  // The low byte of PCAP gives ap and the high byte bt, so 0x0702 reads as ap2,bt7. PCWORD and
  // PCAccent both feed acc: in the third unit accent 9 comes first and the 3 of PCWORD is dropped.
  // There too PCAP 0 gives ap255, which the later PCAP 4 does not replace. The five suppression
  // records add up to no31, which is 1+2+4+8+16.
  call.Word({{rec::PCWORD, 0x0103}, {rec::PCIP, 0x0100}, {rec::PCAP, 0x0702}, {rec::PCRP, 5}, {rec::PCSentence, 0x0204}})
      .Bookmark()
      .Word({{rec::PCAccent, 9}, {rec::PCWORD, 3}, {rec::PCAP, 0}, {rec::PCAP, 4}})
      .Word({{rec::PCNoIP, 0}, {rec::PCNoAP, 0}, {rec::PCNoRP, 0}, {rec::PCNoAccent, 0}, {rec::PCNoMoreAccent, 0},
             {rec::PCSentence, 6}});
  IntonationMarks marks = Read(call);
  // An IP record whose low byte is 0 is untyped (255); the first record of a
  // kind in a unit sets its mark; the later sentence type replaces the
  // earlier one.
  EXPECT_EQ(MarksText(marks),
            (std::vector<std::string>{"w:ip255,ap2,rp5,bt7,acc3", "b", "w:ap255,acc9", "w:no31"}));
  EXPECT_EQ(marks.SentenceType(), 6);
}

TEST(IntonationMarks, ACallWithoutUnitsHasNoMarks) {
  IntonationMarks marks;
  EXPECT_FALSE(marks.Read(nullptr, 0));
}

// One string per unit, before and after the stage under test. The name becomes part of the gtest
// name, so it must be unique in its suite and hold only letters and digits.
struct MarksCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

// "w:ip1,ap1" and the like back into marks.
UnitMarks ParseMarks(const std::string& text) {
  UnitMarks m;
  m.word = text[0] == 'w';
  // Skips the letter and the colon. A bare "w" or "b" leaves an empty stream, so the loop does not
  // run.
  std::istringstream in(text.size() > 2 ? text.substr(2) : "");
  std::string field;
  while (std::getline(in, field, ',')) {
    // Splits "ip255" into "ip" and 255. A field needs a digit, since substr throws for npos, and
    // its value must fit 0..255 to survive the cast.
    size_t digits = field.find_first_of("0123456789");
    auto value = static_cast<uint8_t>(std::stoi(field.substr(digits)));
    std::string name = field.substr(0, digits);
    if (name == "ip") m.ip = value;
    if (name == "ap") m.ap = value;
    if (name == "rp") m.rp = value;
    if (name == "bt") m.boundaryTone = value;
    if (name == "acc") m.accent = value;
    if (name == "no") m.suppression = value;
  }
  return m;
}

// No sentence type is set here, only the units.
IntonationMarks Marks(const std::vector<std::string>& units) {
  IntonationMarks marks;
  for (const std::string& text : units) marks.Units().push_back(ParseMarks(text));
  return marks;
}

// The first unit must start an IP as long as the call holds a word, even if that unit is a
// bookmark. A missing lower level is filled with 1 (an IP gets an AP, an AP gets an RP), but an
// untyped phrase, 255, gets nothing below it.
std::vector<MarksCase> NormaliseCases() {
  // In the counting cases the IP on unit 0 is followed by APs on units 1 to 7; the sixth, on unit
  // 6, becomes ip1 and the count starts over. An ip9 on unit 3 leaves only five APs after it, so
  // no IP is added. An ip255 on unit 2 does not reset the count, so unit 6 is still the sixth.
  return {
      {"AFirstWordGetsAnIPWithItsAPAndRP", {"w", "w"}, {"w:ip1,ap1,rp1", "w"}},
      {"AFirstUnitThatIsNoWordLosesItsMarksAndStartsTheIP",
       {"b:ap5,rp3,bt2,acc4", "w"},
       {"b:ip1,ap1,rp1", "w"}},
      {"WithoutAWordNothingStarts", {"b", "b:ap3"}, {"b", "b:ap3,rp1"}},
      {"ATypedIPKeepsItsType", {"w:ip7", "w"}, {"w:ip7,ap1,rp1", "w"}},
      {"TheSixthAPAfterAnIPStartsAnIP",
       {"w:ip1", "w:ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1"},
       {"w:ip1,ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ip1,ap1,rp1",
        "w:ap1,rp1"}},
      {"AnIPMarkRestartsTheCount",
       {"w:ip1", "w:ap1", "w:ap1", "w:ip9,ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1"},
       {"w:ip1,ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ip9,ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ap1,rp1",
        "w:ap1,rp1", "w:ap1,rp1"}},
      {"AnUntypedIPCountsAsNone",
       {"w:ip1", "w:ap1", "w:ip255,ap1", "w:ap1", "w:ap1", "w:ap1", "w:ap1"},
       {"w:ip1,ap1,rp1", "w:ap1,rp1", "w:ip255,ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ap1,rp1", "w:ip1,ap1,rp1"}},
      {"OnlyAPsOfValue1AreCounted",
       {"w:ip1", "w:ap2", "w:ap2", "w:ap2", "w:ap2", "w:ap2", "w:ap2"},
       {"w:ip1,ap1,rp1", "w:ap2,rp1", "w:ap2,rp1", "w:ap2,rp1", "w:ap2,rp1", "w:ap2,rp1", "w:ap2,rp1"}},
      {"UntypedPhrasesGetNoLowerLevel", {"w:ip255", "w:ap255"}, {"w:ip255", "w:ap255"}},
  };
}

class NormaliseTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(NormaliseTest, CompletesThePhraseMarks) {
  IntonationMarks marks = Marks(GetParam().before);
  marks.Normalise();
  EXPECT_EQ(MarksText(marks), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Calls, NormaliseTest, ::testing::ValuesIn(NormaliseCases()),
                         [](const ::testing::TestParamInfo<MarksCase>& param) { return std::string(param.param.name); });

TEST(IntonationMarks, ASentenceTypeOf0Becomes1) {
  IntonationMarks marks = Marks({"w"});
  marks.Normalise();
  EXPECT_EQ(marks.SentenceType(), 1);
}

// A phrase ends before the next mark of its own or a higher level. In the RP case the first RP
// stays on unit 0, the first AP stops on unit 1 before the AP of unit 2, and the IP runs on to
// unit 3. A bookmark inside a phrase is passed over and loses its own marks, as rp4 does.
std::vector<MarksCase> MoveCases() {
  return {
      {"MarksMoveToTheLastWordOfTheirPhrase",
       {"w:ip1,ap1,rp1", "w", "w", "w:ip1,ap1,rp1", "w"},
       {"w", "w", "w:ip1,ap1,rp1", "w", "w:ip1,ap1,rp1"}},
      {"AnRPEndsBeforeTheNextAP",
       {"w:ip1,ap1,rp1", "w:rp1", "w:ap1,rp1", "w"},
       {"w:rp1", "w:ap1,rp1", "w", "w:ip1,ap1,rp1"}},
      {"AnAPTakesItsBoundaryToneAlong", {"w:ip1,ap1,rp1,bt1", "w"}, {"w", "w:ip1,ap1,rp1,bt1"}},
      {"AnIPPassesOverAPsButNotOverAnIP",
       {"w:ip1,ap1", "w:ap1", "w:ip255", "w"},
       {"w:ap1", "w:ip1,ap1", "w", "w:ip255"}},
      {"ABookmarkFirstHandsItsMarksToTheWords",
       {"b:ip1,ap1,rp1", "w", "w"},
       {"b", "w", "w:ip1,ap1,rp1"}},
      {"ABookmarkFirstKeepsItsMarksBeforeAWordWithMarks",
       {"b:ip1,ap1,rp1", "w:ip1,ap1,rp1", "w"},
       {"b:ip1,ap1,rp1", "w", "w:ip1,ap1,rp1"}},
      {"MarksPassOverAUnitWithoutPhonemes",
       {"w:ip1,ap1,rp1", "b:rp4", "w"},
       {"w", "b", "w:ip1,ap1,rp1"}},
      {"MarksStayOnTheLastWordBeforeTrailingUnits",
       {"w:ip1,ap1,rp1", "w", "b"},
       {"w", "w:ip1,ap1,rp1", "b"}},
      {"AccentsStayWhereTheyAre", {"w:ip1,acc1", "w:acc2"}, {"w:acc1", "w:ip1,acc2"}},
  };
}

class MoveTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MoveTest, PhraseMarksEndOnThePhraseEnds) {
  IntonationMarks marks = Marks(GetParam().before);
  marks.MovePhraseMarksToPhraseEnds();
  EXPECT_EQ(MarksText(marks), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Calls, MoveTest, ::testing::ValuesIn(MoveCases()),
                         [](const ::testing::TestParamInfo<MarksCase>& param) { return std::string(param.param.name); });

// Bits 1, 2, 4 and 8 clear ip, ap, rp and acc of their own unit. Bit 16 clears accents from its
// unit up to and including the next typed IP mark, which suits marks that already sit on phrase
// ends: in the second case unit 3 loses its accent and unit 4 keeps it. The suppression value
// itself stays.
std::vector<MarksCase> SuppressCases() {
  return {
      {"EachBitClearsItsMark",
       {"w:ip3,ap3,rp3,acc3,no1", "w:ip3,ap3,rp3,acc3,no2", "w:ip3,ap3,rp3,acc3,no4", "w:ip3,ap3,rp3,acc3,no8"},
       {"w:ap3,rp3,acc3,no1", "w:ip3,rp3,acc3,no2", "w:ip3,ap3,acc3,no4", "w:ip3,ap3,rp3,no8"}},
      {"NoMoreAccentsSilencesTheRestOfTheIP",
       {"w:acc1", "w:acc1,no16", "w:acc1", "w:ip1,acc1", "w:acc1", "w:ip1,acc1"},
       {"w:acc1", "w:no16", "w", "w:ip1", "w:acc1", "w:ip1,acc1"}},
      {"AnUntypedIPDoesNotEndTheSilence", {"w:acc1,no16", "w:ip255,acc1", "w:acc1"}, {"w:no16", "w:ip255", "w"}},
  };
}

class SuppressTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(SuppressTest, ClearsWhatTheRecordsForbid) {
  IntonationMarks marks = Marks(GetParam().before);
  marks.Suppress();
  EXPECT_EQ(MarksText(marks), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Calls, SuppressTest, ::testing::ValuesIn(SuppressCases()),
                         [](const ::testing::TestParamInfo<MarksCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace snv
