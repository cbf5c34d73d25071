/*
 * Checks the module that replaces parts of a text before it is analysed. Units go into TextFXBase,
 * which applies the dictionary held by the next module and then its own loaded rules, and sends
 * the result on; a recording module behind it keeps what arrives. A replaced stretch becomes a
 * unit with a MsgWord giving its source length, followed by a unit with a MsgWord of length 0,
 * while the text around it passes as plain references. The remaining tests cover loading,
 * selecting and unloading the rule components and the calls handed to the next module.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Trace.h"
#include "engine/text/ExceptionDictionary.h"
#include "engine/text/InterpreterBase.h"
#include "engine/text/TextFXBase.h"
#include "tests/text/InterpreterTestModules.h"

namespace snv {
namespace {

using texttest::InputBuilder;
using texttest::RecordingModule;
using texttest::SeenStream;
using texttest::SeenUnit;

constexpr char AllFirstCharacters = '\x7F';

// A rule text of "[Axiome_1]" rules, each line ended by 0xFF.
std::vector<uint8_t> RuleText(const std::vector<std::string>& patterns) {
  // For the single pattern 'a' the bytes are the header line, then 0x7F, "R0='a'" and 0xFF. The
  // rules are numbered from R0 in list order.
  std::string text = "[Axiome_1]\xFF";
  for (size_t i = 0; i < patterns.size(); ++i)
    text += std::string(1, AllFirstCharacters) + "R" + std::to_string(i) + "=" + patterns[i] + "\xFF";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The component hangs below a blank root, so callers pass FirstChild() to LoadChunk and must hold
// the returned root until that call is over.
std::unique_ptr<ChunkNode> RuleChunk(const Uuid& uuid, const std::vector<uint8_t>& data, const char* iver = "1000") {
  auto root = std::make_unique<ChunkNode>(BlankChunkId, true);
  FontWriter::AddComponent(*root, TextFXBase::ChunkIdTXFX, uuid, "Regeln", data, iver);
  return root;
}

// "records... | text" per unit: the records' trace lines without their
// line feeds, then the referenced text in quotes when there is one.
std::string Describe(const SeenUnit& unit) {
  std::string out;
  for (const std::string& line : unit.records) {
    if (!out.empty()) out += " ";
    // Cuts the line feed and so needs a non-empty line: size() - 1 would wrap around for an empty
    // one.
    out += line.substr(0, line.size() - 1);
  }
  // hasText tells an empty text, shown as "", from a unit that has no text at all.
  if (unit.hasText) out += (out.empty() ? "\"" : " \"") + unit.text + "\"";
  return out;
}

std::vector<std::string> Describe(const SeenStream& units) {
  std::vector<std::string> out;
  for (const SeenUnit& unit : units) out.push_back(Describe(unit));
  return out;
}

struct Word {
  const char* word;
  const char* sampa;
  const char* pos;
};

// Counts the unload calls that reach it. Its answer 7 differs from the 1 that TextFX gives, so a
// forwarded call would show in the result too.
class CountingModule : public RecordingModule {
 public:
  using RecordingModule::RecordingModule;
  int UnloadAll() override {
    ++unloads;
    return 7;
  }
  int unloads = 0;
};

class TextFXTest : public ::testing::Test {
 protected:
  // The dictionary is handed to the next module and not to TextFX, which gets it from there. A
  // failed ASSERT leaves just this helper, before the dictionary is set.
  void UseDictionary(const std::vector<Word>& words) {
    for (const Word& w : words) ASSERT_EQ(dictionary_.Add(w.word, w.sampa, w.pos), 1) << w.word;
    next_.dictionary = &dictionary_;
  }
  // The id makes the UUID, so another id adds a second component. The chunk is gone when the
  // helper returns, yet the rules are used later, so LoadChunk must have taken what it needs.
  void UseRules(const std::vector<std::string>& patterns, uint8_t id = 1) {
    auto chunk = RuleChunk(MakeTestUuid(id), RuleText(patterns));
    ASSERT_EQ(textFX_.LoadChunk(chunk->FirstChild()), 1);
  }
  // One text unit with MsgSentence (0, 0), as the interpreter sends it.
  std::vector<std::string> Rewrite(const std::string& text) {
    // Expects exactly one recorded call, so nothing may have been sent to the recorder earlier in
    // the test.
    InputBuilder in;
    in.Sentence(0, 0).Text(text);
    EXPECT_EQ(textFX_.Process(in.Units(), in.Length()), 1);
    EXPECT_EQ(next_.calls.size(), 1u);
    // The check above doesn't stop the test, so an empty list is caught here before calls[0] is
    // read.
    return next_.calls.empty() ? std::vector<std::string>{} : Describe(next_.calls[0]);
  }

  // The order matters: next_ is built with the address of textFX_ and goes behind it in the chain,
  // so it comes last and is destroyed first.
  ExceptionDictionary dictionary_;
  TextFXBase textFX_{nullptr};
  CountingModule next_{&textFX_};
};

const std::string S = "MsgSentence (Offset 0, Length 0)";
// The length counts characters of the source text. W(0) is the unit that follows each replacement
// and ends it.
std::string W(int length) { return "MsgWord (Offset 0, Length " + std::to_string(length) + ")"; }
std::string Sampa(const std::string& sampa, const std::string& pos) {
  return "UserSampa (Sampa " + sampa + ", POS " + pos + ")";
}

// Empty words or rules mean that this source isn't set up for the case; units holds one described
// string per unit expected at the next module.
struct RewriteCase {
  const char* name;
  std::vector<Word> words;
  std::vector<std::string> rules;
  std::string text;
  std::vector<std::string> units;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Word> Haus = {{"Haus", "h'aUs", "NN"}};

// A dictionary word must begin at the start of the text or after a blank, tab or line feed, and
// must end at a character that closes a word: a comma or full stop does, a hyphen or letter
// doesn't. Text between "#" marks is left alone. A rule may match inside a word, as "axxb" shows,
// where an empty output still yields W(2) and W(0). When both fit, the dictionary wins. A missing
// part of speech is sent as "0000".
std::vector<RewriteCase> RewriteCases() {
  // Replaces "Dr." by "Doktor". When the match opens the text, as in "Dr. Meier", the first unit
  // carries the sentence record together with the MsgWord, because no plain text was there to take
  // it.
  const std::string doktor = "^'Dr.' @'Doktor'";
  return {
      {"NoRuleConsumes", {}, {doktor}, "Guten Tag", {S + " \"Guten Tag\""}},
      {"WordInTheMiddle",
       Haus,
       {},
       "Das Haus steht",
       {S + " \"Das \"", W(4) + " " + Sampa("h'aUs", "NN"), W(0), "\" steht\""}},
      {"WordFirstAndLast", Haus, {}, "Haus", {S + " " + W(4) + " " + Sampa("h'aUs", "NN"), W(0)}},
      {"HyphenPreventsTheMatch", Haus, {}, "Haus-Tür", {S + " \"Haus-Tür\""}},
      {"CommaAllowsTheMatch",
       Haus,
       {},
       "Haus, Tür",
       {S + " " + W(4) + " " + Sampa("h'aUs", "NN"), W(0), "\", Tür\""}},
      {"LetterPreventsTheMatch", Haus, {}, "Hausboot", {S + " \"Hausboot\""}},
      {"NotAtAWordStart", Haus, {}, "Rathaus", {S + " \"Rathaus\""}},
      {"InsideATag", Haus, {}, "Ein #Haus# Tag", {S + " \"Ein #Haus# Tag\""}},
      {"AfterATagWithoutBlank", Haus, {}, "#pau=5#Haus", {S + " \"#pau=5#Haus\""}},
      {"CaseFolded", Haus, {}, "HAUS.", {S + " " + W(4) + " " + Sampa("h'aUs", "NN"), W(0), "\".\""}},
      {"AfterATabAndALineFeed",
       Haus,
       {},
       "a\tHaus\nHaus",
       {S + " \"a\t\"", W(4) + " " + Sampa("h'aUs", "NN"), W(0), "\"\n\"", W(4) + " " + Sampa("h'aUs", "NN"),
        W(0)}},
      {"LongestWordWins",
       {{"z", "tsEt", "XY"}, {"z.B.", "tsUmbaIS'pi:l", "ADV"}},
       {},
       "z.B. der",
       {S + " " + W(4) + " " + Sampa("tsUmbaIS'pi:l", "ADV"), W(0), "\" der\""}},
      {"MissingPartOfSpeech", {{"ok", "oU'keI", ""}}, {}, "ok", {S + " " + W(2) + " " + Sampa("oU'keI", "0000"), W(0)}},
      {"RuleReplacement", {}, {doktor}, "Dr. Meier", {S + " " + W(3) + " \"Doktor\"", W(0), "\" Meier\""}},
      {"RuleInsideATagIsNotApplied", {}, {doktor}, "#Dr.# x", {S + " \"#Dr.# x\""}},
      {"RuleWithEmptyOutput", {}, {"^'xx'"}, "axxb", {S + " \"a\"", W(2), W(0), "\"b\""}},
      {"DictionaryBeforeRules",
       {{"Dr.", "d'Okto6", "NN"}},
       {doktor},
       "Dr. X",
       {S + " " + W(3) + " " + Sampa("d'Okto6", "NN"), W(0), "\" X\""}},
      // After a rule the next character starts a word only when it is a blank.
      {"NoWordStartRightAfterARule",
       Haus,
       {"^'Nr.' @'Nummer'"},
       "Nr.Haus",
       {S + " " + W(3) + " \"Nummer\"", W(0), "\"Haus\""}},
      {"WordStartAfterARuleAndABlank",
       Haus,
       {"^'Nr.' @'Nummer'"},
       "Nr. Haus",
       {S + " " + W(3) + " \"Nummer\"", W(0), "\" \"", W(4) + " " + Sampa("h'aUs", "NN"), W(0)}},
  };
}

// Joins the fixture's helpers with the case parameter, so each case gets its own fresh chain and
// dictionary.
class TextFXRewriteTest : public TextFXTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(TextFXRewriteTest, WritesTheExpectedUnits) {
  const RewriteCase& c = GetParam();
  if (!c.words.empty()) UseDictionary(c.words);
  if (!c.rules.empty()) UseRules(c.rules);
  EXPECT_EQ(Rewrite(c.text), c.units);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextFXRewriteTest, ::testing::ValuesIn(RewriteCases()),
                         [](const ::testing::TestParamInfo<RewriteCase>& param) { return std::string(param.param.name); });

TEST_F(TextFXTest, PiecesOfTheInterpreterKeepTheirOffsets) {
  // A chain of its own, built from front to back because each module is given the one before it;
  // the fixture's modules play no part.
  InterpreterBase interpreter{nullptr};
  TextFXBase textFX{&interpreter};
  RecordingModule next{&textFX};
  ExceptionDictionary dictionary;
  ASSERT_EQ(dictionary.Add("Haus", "h'aUs", "NN"), 1);
  next.dictionary = &dictionary;

  // The text has 600 + 15 characters. The first piece ends after " Haus.", at 606, so the second
  // starts at 120 + 606 = 726.
  const std::string start(600, 'a');
  const std::string text = start + " Haus. Der Haus";
  InputBuilder in;
  in.Sentence(120, static_cast<int32_t>(text.size())).Text(text);
  ASSERT_EQ(interpreter.Process(in.Units(), in.Length()), 1);

  const std::string word = W(4) + " " + Sampa("h'aUs", "NN");
  ASSERT_EQ(next.calls.size(), 3u);
  EXPECT_EQ(Describe(next.calls[0]), (std::vector<std::string>{"MsgSentence (Offset 120, Length 0) \"" + start + " \"",
                                                               word, W(0), "\".\""}));
  // The second piece keeps its leading blank, so "Der" isn't at the offset itself but one
  // character later.
  EXPECT_EQ(Describe(next.calls[1]),
            (std::vector<std::string>{"MsgSentence (Offset 726, Length 0) \" Der \"", word, W(0)}));
  // The closing unit carries no text and still has to get through TextFX.
  EXPECT_EQ(Describe(next.calls[2]), std::vector<std::string>{"MsgFinish ()"});
}

TEST_F(TextFXTest, PlainTextLeavesAsOneUnitPerTextReferencePointingIntoTheInput) {
  // The rule matches nothing here, but with one loaded the module really scans the text; without
  // rules or dictionary it would hand on its input untouched.
  UseRules({"^'Dr.' @'Doktor'"});
  const std::string first = "Guten ";
  const std::string second = "Tag.";
  InputBuilder in;
  in.Sentence(0, 0).Text(first).Sentence(6, 0).Text(second);
  ASSERT_EQ(textFX_.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next_.calls.size(), 1u);
  ASSERT_EQ(next_.calls[0].size(), 2u);
  EXPECT_EQ(Describe(next_.calls[0]),
            (std::vector<std::string>{S + " \"Guten \"", "MsgSentence (Offset 6, Length 0) \"Tag.\""}));
  // Compares addresses and not contents: unchanged text is passed on by reference, so the caller's
  // strings must live as long as the units are in use.
  EXPECT_EQ(next_.calls[0][0].textPointer, first.c_str());
  EXPECT_EQ(next_.calls[0][1].textPointer, second.c_str());
}

TEST_F(TextFXTest, RuleOutputsStayValidUntilTheNextCall) {
  UseRules({"^'Dr.' @'Doktor'"});
  InputBuilder in;
  in.Sentence(0, 0).Text("Dr. A");
  ASSERT_EQ(textFX_.Process(in.Units(), in.Length()), 1);
  ASSERT_EQ(next_.calls.size(), 1u);
  // Read after Process has returned, so the replacement text must be kept by the module and not in
  // a buffer local to the call. The length 6 is given because no closing NUL is promised.
  const char* output = next_.calls[0][0].textPointer;
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(std::string(output, 6), "Doktor");
}

TEST_F(TextFXTest, UnitsWithoutTextPassWithTheirRecords) {
  UseDictionary(Haus);
  InputBuilder in;
  // Three units go in and four come out, since the one with the text becomes the transcription and
  // its closing W(0). The volume records stay with their own units, before and after it.
  in.Volume(40).Data({9, 8, 7, 6}).Sentence(3, 0).Text("Haus").Volume(10).Data({});
  ASSERT_EQ(textFX_.Process(in.Units(), in.Length()), 1);

  ASSERT_EQ(next_.calls.size(), 1u);
  SeenStream units = next_.calls[0];
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].data, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(Describe(units), (std::vector<std::string>{"VMVolume (Type 0, Value 40)",
                                                       "MsgSentence (Offset 3, Length 0) " + W(4) + " " +
                                                           Sampa("h'aUs", "NN"),
                                                       W(0), "VMVolume (Type 0, Value 10)"}));
}

TEST_F(TextFXTest, WithoutRulesOrDictionaryTheInputPassesThrough) {
  ExceptionDictionary empty;
  // A missing dictionary and one without entries must act alike.
  for (const ExceptionDictionary* dictionary : std::vector<const ExceptionDictionary*>{nullptr, &empty}) {
    next_.dictionary = dictionary;
    InputBuilder in;
    in.Sentence(0, 0).Text("Haus");
    ASSERT_EQ(textFX_.Process(in.Units(), in.Length()), 1);
    // The same address means that the input buffer itself was sent on and no new stream was built.
    EXPECT_EQ(textFX_.LastData(), in.Units());
    EXPECT_EQ(textFX_.LastLength(), in.Length());
  }
}

TEST_F(TextFXTest, AFailingSendFailsTheCall) {
  UseDictionary(Haus);
  // The recorder now answers 0 to whatever it is sent, and Process has to report that instead of
  // its own success.
  next_.answer = 0;
  InputBuilder in;
  in.Sentence(0, 0).Text("Das Haus");
  EXPECT_EQ(textFX_.Process(in.Units(), in.Length()), 0);
}

TEST_F(TextFXTest, WithoutNextOnlyTheRulesApply) {
  // Needs a module without a successor, which the fixture's textFX_ isn't. No successor also means
  // no dictionary, and the call still succeeds.
  TextFXBase alone{nullptr};
  auto chunk = RuleChunk(MakeTestUuid(1), RuleText({"^'Dr.' @'Doktor'"}));
  ASSERT_EQ(alone.LoadChunk(chunk->FirstChild()), 1);
  InputBuilder in;
  in.Sentence(0, 0).Text("Dr. X");
  // Nobody to send to: what leaves shows in the trace dump.
  TraceStartInMemory(TraceLevelUnits, TraceUnits);
  EXPECT_EQ(alone.Process(in.Units(), in.Length()), 1);
  std::string trace = TraceTake();
  TraceStop();
  EXPECT_NE(trace.find("\t\t\tMsgWord (Offset 0, Length 3)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\t\t\t\tDoktor\n"), std::string::npos) << trace;
}

TEST_F(TextFXTest, AKnownComponentIsMadeCurrentAgainAndOtherChunksPassOn) {
  UseRules({"^'a' @'1'"}, 1);
  UseRules({"^'a' @'2'"}, 2);
  ASSERT_EQ(textFX_.Components().Count(), 2u);

  auto again = RuleChunk(MakeTestUuid(1), {});  // no rules needed: it is known
  EXPECT_EQ(textFX_.LoadChunk(again->FirstChild()), 1);
  EXPECT_EQ(textFX_.Components().Count(), 2u);
  // The output "1" shows that the first component's stored rules are back in use, though the chunk
  // just loaded had none and component 2 was current before.
  EXPECT_EQ(Rewrite("a"), (std::vector<std::string>{S + " " + W(1) + " \"1\"", W(0)}));

  ChunkNode other(MakeChunkId("PREP"), true);
  FontWriter::AddUuid(other, ChunkIdUUID, MakeTestUuid(3));
  // The chunk isn't of the TXFX kind, so the answer comes from further down the chain and the
  // component count stays at 2.
  EXPECT_EQ(textFX_.LoadChunk(&other), 0);  // nobody after the recorder takes it
  EXPECT_EQ(textFX_.Components().Count(), 2u);
}

TEST_F(TextFXTest, VoiceOperationsWorkOverItsComponents) {
  UseRules({"^'a' @'1'"}, 1);
  UseRules({"^'a' @'2'"}, 2);
  CatalogueEntry first, second, unknown;
  first.uuid = MakeTestUuid(1);
  second.uuid = MakeTestUuid(2);
  unknown.uuid = MakeTestUuid(9);
  // The answers rank the match: 3 for the current component, 2 for one that is loaded but not
  // current, 0 for an unknown one. Loading makes a component current, so the second leads here.
  EXPECT_EQ(textFX_.QueryVoice(second), 3);
  EXPECT_EQ(textFX_.QueryVoice(first), 2);
  EXPECT_EQ(textFX_.QueryVoice(unknown), 0);

  EXPECT_EQ(textFX_.Activate(first.uuid), 1);
  EXPECT_EQ(textFX_.QueryVoice(first), 3);
  EXPECT_EQ(Rewrite("a"), (std::vector<std::string>{S + " " + W(1) + " \"1\"", W(0)}));

  // Selecting makes the second component current, so the release that follows removes the one in
  // use; asking for it again then gives 0.
  EXPECT_EQ(textFX_.SelectVoice(second), 1);
  EXPECT_EQ(textFX_.ReleaseVoice(second), 1);
  EXPECT_EQ(textFX_.QueryVoice(second), 0);
  EXPECT_EQ(textFX_.ReleaseVoice(unknown), 0);
}

TEST_F(TextFXTest, UnloadAllDropsEverythingAndIsNotPassedOn) {
  UseRules({"'a'"}, 1);
  UseRules({"'b'"}, 2);
  // The 1 is the module's own answer; had the call been passed on, the counter below would be 1.
  EXPECT_EQ(textFX_.UnloadAll(), 1);
  EXPECT_EQ(next_.unloads, 0);
  EXPECT_EQ(textFX_.Components().Count(), 0u);
  EXPECT_FALSE(textFX_.HasRules());

  InputBuilder in;
  in.Sentence(0, 0).Text("ab");
  ASSERT_EQ(textFX_.Process(in.Units(), in.Length()), 1);
  // With the components gone the text goes out in the caller's own buffer again, as if no rules
  // had ever been loaded.
  EXPECT_EQ(textFX_.LastData(), in.Units());  // nothing left to apply
}

TEST_F(TextFXTest, WordQueriesAndCharacterClassesAskNext) {
  class AnsweringModule : public RecordingModule {
   public:
    using RecordingModule::RecordingModule;
    // Adding 100 gives a result that can come from nowhere else: 3 + 100 = 103.
    int CountAnalyses(const char*, int length) override { return length + 100; }
    bool IsPunct(uint8_t c) override { return c == '~'; }
  };
  TextFXBase module{nullptr};
  AnsweringModule next{&module};
  EXPECT_EQ(module.CountAnalyses("abc", 3), 103);
  EXPECT_TRUE(module.IsPunct('~'));
  // The comma isn't punctuation for the answering module, so false shows that its verdict counts
  // and no built-in class steps in.
  EXPECT_FALSE(module.IsPunct(','));
  // Without a next module the count is 0.
  EXPECT_EQ(TextFXBase{nullptr}.CountAnalyses("abc", 3), 0);
}

}  // namespace
}  // namespace snv
