/*
 * Checks how the interpreter cuts incoming text into pieces and what it hands to the next module.
 * A test builds a unit stream with InputBuilder, runs it through Process and looks at the calls
 * that a RecordingModule placed behind the interpreter has kept. Most cuts are tested through a
 * table of texts and expected pieces; the other tests cover offsets, records, character mapping,
 * failures and damaged input. A run that succeeds ends with a separate call that carries only
 * MsgFinish.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/text/InterpreterBase.h"
#include "tests/text/InterpreterTestModules.h"

namespace snv {
namespace {

using texttest::FinishLine;
using texttest::InputBuilder;
using texttest::RecordingModule;
using texttest::SeenStream;
using texttest::SeenUnit;
using texttest::SentenceLine;

// Maps lower-case letters to upper case; an upper-case "A" would become
// "x", which shows whether upper-case letters are left alone.
class MappingModule : public RecordingModule {
 public:
  using RecordingModule::RecordingModule;
  // The interpreter applies the mapping of the module behind it, so overriding it here is enough
  // to change the text sent down. For example "b" (98) becomes "B" (66).
  uint8_t MapChar(uint8_t c) override {
    if (c == 'A') return 'x';
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
  }
};

class InterpreterTest : public ::testing::Test {
 protected:
  // Sends the text as one unit with one MsgSentence record and returns the result of Process, 1 on
  // success. The builder refers to the caller's text instead of copying it, so the text must
  // outlive the call.
  int Speak(const std::string& text, int32_t offset = 0) {
    InputBuilder in;
    in.Sentence(offset, static_cast<int32_t>(text.size())).Text(text);
    return interpreter_.Process(in.Units(), in.Length());
  }

  // The texts of the pieces, and their offsets, in the order sent; the last
  // call must be the lone MsgFinish unit.
  void ExpectPieces(const std::vector<std::string>& texts, const std::vector<int32_t>& offsets) {
    ASSERT_FALSE(next_.calls.empty());
    SeenStream finish = next_.calls.back();
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].records, std::vector<std::string>{FinishLine});
    EXPECT_TRUE(finish[0].data.empty());

    std::vector<std::string> seenTexts;
    std::vector<int32_t> seenOffsets;
    // Stops one short of the end, because the last call is the MsgFinish checked above.
    for (size_t c = 0; c + 1 < next_.calls.size(); ++c) {
      ASSERT_EQ(next_.calls[c].size(), 1u) << "one piece per call";
      const SeenUnit& unit = next_.calls[c][0];
      ASSERT_TRUE(unit.hasText);
      ASSERT_EQ(unit.records.size(), 1u);
      seenTexts.push_back(unit.text);
      int32_t offset = -1;
      ASSERT_EQ(std::sscanf(unit.records[0].c_str(), "MsgSentence (Offset %d, Length 0)", &offset), 1);
      seenOffsets.push_back(offset);
    }
    EXPECT_EQ(seenTexts, texts);
    EXPECT_EQ(seenOffsets, offsets);
  }

  // Members are built in the order of declaration, so the interpreter exists when the recording
  // module is given its address and placed behind it.
  InterpreterBase interpreter_{nullptr};
  RecordingModule next_{&interpreter_};
};

// The text holds every kind of punctuation the cutting looks at, yet at 100 characters it is below
// the counts from which single marks cut.
TEST_F(InterpreterTest, AShortTextGoesDownAsOnePieceFollowedByMsgFinish) {
  const std::string text =
      "Das ist ein Satz. Hier kommt der zweite! Und ein dritter? Ja, mit Komma; und Doppelpunkt: so fertig.";
  ASSERT_EQ(text.size(), 100u);
  ASSERT_EQ(Speak(text), 1);

  ASSERT_EQ(next_.calls.size(), 2u);
  ASSERT_EQ(next_.calls[0].size(), 1u);
  EXPECT_EQ(next_.calls[0][0].records, std::vector<std::string>{SentenceLine(0, 0)});
  EXPECT_EQ(next_.calls[0][0].text, text);
  ExpectPieces({text}, {0});
}

// The pieces put together must give the text again, blanks and line breaks included, since the
// expected offsets are added up from their lengths.
struct CutCase {
  const char* name;
  std::string text;
  std::vector<std::string> pieces;
};

// GoogleTest finds this by its name and uses it to show a failing case by its short name instead
// of by texts of up to 2000 characters.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// The cases sit on both sides of each limit, counted from the start of the piece. A sentence end
// cuts from character 513, a comma, line break or hyphen from 641, a blank from 769, and at 897
// the piece is cut wherever it stands. Three full stops in a row and a voice tag cut at any count.
// So 510 letters with "s." reach 512 and stay whole, while 511 letters with "s." reach 513 and are
// cut after the full stop.
std::vector<CutCase> CutCases() {
  // 22 characters long, of which only the closing "#" counts. In TagIsNotCounted, 890 letters, 1
  // for the tag and 6 more make 897, though the piece itself is 918 characters long.
  const std::string tag = "#" + Repeat('b', 20) + "#";
  return {
      {"NoPunctuationNoBlanks", Repeat('x', 2000), {Repeat('x', 897), Repeat('x', 897), Repeat('x', 206)}},
      {"ThreeFullStops", "Hallo...Welt", {"Hallo...", "Welt"}},
      {"FourFullStops", "Hallo....", {"Hallo...", "."}},
      {"FullStopsAtPieceStart", "...Welt", {"...", "Welt"}},
      {"TwoFullStopsAreNoCut", "Hallo..Welt", {"Hallo..Welt"}},
      {"SentenceEndBelow513", Repeat('a', 400) + " Haus. Der Rest", {Repeat('a', 400) + " Haus. Der Rest"}},
      {"SentenceEndAt512", Repeat('a', 510) + "s. Der", {Repeat('a', 510) + "s. Der"}},
      {"SentenceEndAt513", Repeat('a', 511) + "s. Der", {Repeat('a', 511) + "s.", " Der"}},
      {"SentenceEndWithoutBlank", Repeat('a', 520) + "s.Der", {Repeat('a', 520) + "s.", "Der"}},
      {"QuestionAndExclamation", Repeat('a', 520) + "s? Ja! Nein",
       {Repeat('a', 520) + "s?", " Ja! Nein"}},
      {"HausDerIsCut", Repeat('a', 520) + " Haus. Der Rest", {Repeat('a', 520) + " Haus.", " Der Rest"}},
      {"AbbreviationBeforeLowerCase", Repeat('a', 520) + " z.B. der Rest", {Repeat('a', 520) + " z.B. der Rest"}},
      {"LowerCaseAfterFullStop", Repeat('a', 520) + " usw. der Rest", {Repeat('a', 520) + " usw. der Rest"}},
      {"CapitalBeforeFullStop", Repeat('a', 520) + " USA. Der Rest", {Repeat('a', 520) + " USA. Der Rest"}},
      {"EmptyLine", Repeat('a', 600) + "\r\n\r\nNeu", {Repeat('a', 600) + "\r\n\r\n", "Neu"}},
      {"CommaBefore641", Repeat('a', 639) + ",rest", {Repeat('a', 639) + ",rest"}},
      {"CommaAt641", Repeat('a', 640) + ",rest", {Repeat('a', 640) + ",", "rest"}},
      {"LineBreakAt641", Repeat('a', 640) + "\nrest", {Repeat('a', 640) + "\n", "rest"}},
      {"HyphenStartsAFreshCount", Repeat('a', 650) + "-b:c;d", {Repeat('a', 650) + "-", "b:c;d"}},
      {"BlankBefore769", Repeat('a', 767) + " rest", {Repeat('a', 767) + " rest"}},
      {"BlankAt769", Repeat('a', 768) + " rest", {Repeat('a', 768) + " ", "rest"}},
      // Characters inside a tag are not counted; its closing "#" is.
      {"TagIsNotCounted", Repeat('a', 890) + tag + Repeat('c', 20),
       {Repeat('a', 890) + tag + Repeat('c', 6), Repeat('c', 14)}},
      {"VoiceTagStartsAPiece", "Guten Tag #voice name=Anna# Hallo", {"Guten Tag ", "#voice name=Anna# Hallo"}},
      {"VoiceTagInCapitals", "Hallo #VOICE=Hans#Welt", {"Hallo ", "#VOICE=Hans#Welt"}},
      {"VoiceTagAtStart", "#voice=Anna# Hallo", {"#voice=Anna# Hallo"}},
      {"OtherTagIsNoCut", "Hallo #vol=50# Welt", {"Hallo #vol=50# Welt"}},
      {"VoiceCutOffAtTheEnd", "Hallo #voic", {"Hallo #voic"}},
  };
}

class InterpreterCutTest : public InterpreterTest, public ::testing::WithParamInterface<CutCase> {};

// The offset of a piece is the total length of those before it, tags included: "Hallo..." and
// "Welt" are expected at 0 and 8.
TEST_P(InterpreterCutTest, CutsAtTheExpectedPoints) {
  const CutCase& c = GetParam();
  ASSERT_EQ(Speak(c.text), 1);
  std::vector<int32_t> offsets;
  int32_t offset = 0;
  for (const std::string& piece : c.pieces) {
    offsets.push_back(offset);
    offset += static_cast<int32_t>(piece.size());
  }
  ExpectPieces(c.pieces, offsets);
}

INSTANTIATE_TEST_SUITE_P(Texts, InterpreterCutTest, ::testing::ValuesIn(CutCases()),
                         [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

// Offsets start from the one in the incoming record, not from zero, so the second piece lies at
// 120 + 897 = 1017.
TEST_F(InterpreterTest, PiecesCarryTheOffsetOfTheIncomingSentence) {
  ASSERT_EQ(Speak(Repeat('x', 1000), 120), 1);
  ExpectPieces({Repeat('x', 897), Repeat('x', 103)}, {120, 120 + 897});
}

// The second unit brings no offset of its own. The interpreter continues from the first, 120 plus
// its 13 characters, and writes a MsgSentence with 133 for it.
TEST_F(InterpreterTest, OffsetsRunOnAcrossTextUnitsWithoutMsgSentence) {
  const std::string first = "Erster Teil. ";
  const std::string second = "Zweiter Teil.";
  InputBuilder in;
  in.Sentence(120, 13).Text(first).Text(second);
  ASSERT_EQ(interpreter_.Process(in.Units(), in.Length()), 1);

  // Both rests wait for the flush at the end and go down together.
  ASSERT_EQ(next_.calls.size(), 2u);
  ASSERT_EQ(next_.calls[0].size(), 2u);
  EXPECT_EQ(next_.calls[0][0].records, std::vector<std::string>{SentenceLine(120, 0)});
  EXPECT_EQ(next_.calls[0][0].text, first);
  EXPECT_EQ(next_.calls[0][1].records, std::vector<std::string>{SentenceLine(133, 0)});
  EXPECT_EQ(next_.calls[0][1].text, second);
}

// 900 characters give pieces of 897 and 3. The volume record must not be repeated with the second
// piece, which gets only a new MsgSentence with its own offset.
TEST_F(InterpreterTest, RecordsOfATextUnitGoWithItsFirstPieceOnly) {
  const std::string text = Repeat('x', 900);
  InputBuilder in;
  in.Sentence(5, 900).Volume(50).Text(text);
  ASSERT_EQ(interpreter_.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next_.calls.size(), 3u);
  EXPECT_EQ(next_.calls[0][0].records,
            (std::vector<std::string>{SentenceLine(5, 0), "VMVolume (Type 0, Value 50)\n"}));
  EXPECT_EQ(next_.calls[1][0].records, std::vector<std::string>{SentenceLine(5 + 897, 0)});
}

// A unit with records and no data, a text and a unit with other data must leave in the order they
// came, in a single call. The waiting text may not be overtaken by the unit after it.
TEST_F(InterpreterTest, UnitsWithoutTextPassWithTheirRecordsInOrder) {
  const std::string text = "Hallo.";
  const std::vector<uint8_t> other = {1, 2, 3, 4};
  InputBuilder in;
  in.Volume(80).Data({}).Sentence(0, 6).Text(text).Volume(20).Data(other);
  ASSERT_EQ(interpreter_.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next_.calls.size(), 2u);
  const SeenStream& units = next_.calls[0];
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].records, std::vector<std::string>{"VMVolume (Type 0, Value 80)\n"});
  EXPECT_TRUE(units[0].data.empty());
  EXPECT_EQ(units[1].records, std::vector<std::string>{SentenceLine(0, 0)});
  EXPECT_EQ(units[1].text, text);
  EXPECT_EQ(units[2].records, std::vector<std::string>{"VMVolume (Type 0, Value 20)\n"});
  EXPECT_EQ(units[2].data, other);
}

TEST_F(InterpreterTest, NormalisesCharactersInItsOwnCopyOfTheText) {
  InterpreterBase interpreter{nullptr};
  MappingModule next{&interpreter};
  const std::string text = "Ab cD, Auto";
  InputBuilder in;
  in.Sentence(0, 11).Text(text);
  ASSERT_EQ(interpreter.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next.calls.size(), 2u);
  EXPECT_EQ(next.calls[0][0].text, "AB CD, AUTO");
  // The mapping must be done in a copy, because the incoming reference points straight at the
  // sender's string.
  EXPECT_NE(next.calls[0][0].textPointer, text.c_str());
  EXPECT_EQ(text, "Ab cD, Auto");  // the sender's text is left as it was
}

// The recorder keeps a call before it answers, so the refused piece is the one call counted. With
// answer 1 this text would give three pieces and MsgFinish.
TEST_F(InterpreterTest, AFailingSendEndsTheCall) {
  next_.answer = 0;
  EXPECT_EQ(Speak(Repeat('x', 2000)), 0);
  EXPECT_EQ(next_.calls.size(), 1u);  // no further piece, no MsgFinish
}

// With the flag set beforehand not even MsgFinish goes down, and the result is 0. This differs
// from empty input, which still counts as a success.
TEST_F(InterpreterTest, AnAbortedChainSendsNothing) {
  interpreter_.SetFlag(FlagAbort, 1);
  EXPECT_EQ(Speak("Hallo."), 0);
  EXPECT_TRUE(next_.calls.empty());
}

TEST_F(InterpreterTest, EmptyOrDamagedInputStillEndsWithMsgFinish) {
  const uint8_t damaged[] = {0x05, 0xFD, 0xFF};  // a unit claiming more than there is
  struct Input {
    const uint8_t* units;
    uint32_t length;
  };
  for (Input input : {Input{nullptr, 0}, Input{damaged, sizeof damaged}}) {
    // The recorder gathers calls over both rounds, so the first round's MsgFinish has to go before
    // the second is checked.
    next_.calls.clear();
    EXPECT_EQ(interpreter_.Process(input.units, input.length), 1);
    ExpectPieces({}, {});
  }
}

TEST_F(InterpreterTest, AReferenceWithoutTextSendsOnlyItsRecords) {
  InputBuilder in;
  // The reference claims 25 characters but has no text behind it. The length must not be believed:
  // the records go down with an empty text, and the call still succeeds.
  in.Sentence(7, 0).Volume(30).TextAt(nullptr, 25);
  ASSERT_EQ(interpreter_.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next_.calls.size(), 2u);
  ASSERT_EQ(next_.calls[0].size(), 1u);
  EXPECT_EQ(next_.calls[0][0].records,
            (std::vector<std::string>{SentenceLine(7, 0), "VMVolume (Type 0, Value 30)\n"}));
  EXPECT_TRUE(next_.calls[0][0].text.empty());
}

}  // namespace
}  // namespace snv
