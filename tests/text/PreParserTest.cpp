/*
 * Feeds plain and tagged German text through a PreParserBase and compares a printed form of each
 * Send that comes out. A Send carries a sentence or what closes the text, printed as one line per
 * unit: its records, then its word in brackets. Two parameterized tables, one of strings and one
 * of unit streams, hold the tokenizer expectations. The single tests cover modes that outlast a
 * call, cut sentences, a failing receiver and component handling. The parser keeps its modes
 * between calls, so every test builds a fixture of its own and call order matters only inside a
 * test.
 */
#include "engine/text/PreParserBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/PreParserFixture.h"

namespace snv::test {
namespace {

using Sends = std::vector<std::string>;

// The trace prints this record by its hexadecimal code, so the expectations have to spell it the
// same way.
constexpr char End[] = "Unknown (00000035)";  // MsgSentenceEnd
// Silence placed before the end record when punctuation closes a sentence. A sentence closed
// without punctuation gets no such record.
constexpr char Pause[] = "AudioSilence (Time 250)";

// Must match DescribeUnits character for character, down to the line end. With empty records and a
// word it gives " [so]", leading blank included, which is how a unit that has DATA but no records
// is printed.
std::string Unit(const std::string& records, const std::string& word = "") {
  return records + (word.empty() ? "" : " [" + word + "]") + "\n";
}

// One input string and the complete list of Sends it must cause, in order. An extra or absent Send
// fails the case just as a wrong record does.
struct TextCase {
  const char* what;
  const char* text;
  Sends sends;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. It makes a failure show the input text rather than the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.text; }

class PreParserText : public ::testing::TestWithParam<TextCase> {};

// Loading is asserted first because a parser without rules passes text on untokenized, and the
// comparison would then fail for a misleading reason.
TEST_P(PreParserText, GivesTheseSends) {
  PreParserFixture f;
  ASSERT_EQ(f.loaded, 1);
  Sends sends = f.Run(GetParam().text);
  EXPECT_EQ(sends, GetParam().sends);
  EXPECT_EQ(f.lastResult, 1);
}

// Starts with the separator so that it can be appended directly to the MsgWord record of the
// punctuation mark.
const std::string FullStop = std::string(" | ") + Pause + " | " + End;

// Offsets and lengths count source characters, tags included: in "Hallo #APTYPE=3# Welt" the tag
// fills 6 to 15, so "Welt" is at 17. A text that ends in punctuation gives one more Send with a
// bare end record, because its last sentence is already closed. Otherwise the end record comes in
// the same Send, on a "." that has no MsgWord since it has no place in the source. In the tag case
// "r-1.5st" becomes -15, in tenths, and the two DSRNG values 130 and 20 become 0 and 80.
INSTANTIATE_TEST_SUITE_P(
    Texts, PreParserText,
    ::testing::Values(
        TextCase{"full stop", "Hallo Welt.",
                 {Unit("MsgSentence (Offset 0, Length 11) | MsgWord (Offset 0, Length 5)", "Hallo") +
                      Unit("MsgWord (Offset 6, Length 4)", "Welt") +
                      Unit("MsgWord (Offset 10, Length 1)" + FullStop, "."),
                  Unit(End)}},
        TextCase{"no final punctuation", "Hallo Welt",
                 {Unit("MsgSentence (Offset 0, Length 10) | MsgWord (Offset 0, Length 5)", "Hallo") +
                  Unit("MsgWord (Offset 6, Length 4)", "Welt") + Unit(End, ".")}},
        TextCase{"two sentences", "Ja.  Nein!",
                 {Unit("MsgSentence (Offset 0, Length 3) | MsgWord (Offset 0, Length 2)", "Ja") +
                      Unit("MsgWord (Offset 2, Length 1)" + FullStop, "."),
                  Unit("MsgSentence (Offset 5, Length 5) | MsgWord (Offset 5, Length 4)", "Nein") +
                      Unit("MsgWord (Offset 9, Length 1)" + FullStop, "!"),
                  Unit(End)}},
        TextCase{"phrase tags join the preceding word", "Hallo #APTYPE=3# Welt #AP=L-L%#.",
                 {Unit("MsgSentence (Offset 0, Length 32) | MsgWord (Offset 0, Length 5) | PCSentence (Info 00000003)",
                       "Hallo") +
                      Unit("MsgWord (Offset 17, Length 4) | VMTone (ToBI: 0x2940 L-L%)", "Welt") +
                      Unit("MsgWord (Offset 31, Length 1)" + FullStop, "."),
                  Unit(End)}},
        TextCase{"other tags join the following word",
                 "Ja #RST# #BPIT=r-1.5st#  #VOL=50%##MIDI=Eb3#nein #DSRNG=130##DSRNG=20#",
                 {Unit("MsgSentence (Offset 0, Length 70) | MsgWord (Offset 0, Length 2)", "Ja") +
                  Unit("VMBaseVolumeDefault () | VMBasePitchDefault () | VMBaseSpeedDefault () | VMRangeDefault () | "
                       "VMBaseRoughnessDefault () | VMBaseIntonationDefault () | VMBasePitch (Type 130, Value -15) | "
                       "VMVolume (Type 0, Value 50) | VMBasePitch (Type 4, Value 63) | MsgWord (Offset 44, Length 4)",
                       "nein") +
                  Unit("VMRangeDownStep (Type 128, Value 0) | VMRangeDownStep (Type 128, Value 80)") +
                  Unit(End, ".")}},
        TextCase{"part of speech on the next word only", "#POS=NN# Haus Baum",
                 {Unit("MsgSentence (Offset 0, Length 18) | MsgWord (Offset 9, Length 4)", "Haus_NN") +
                  Unit("MsgWord (Offset 14, Length 4)", "Baum") + Unit(End, ".")}},
        TextCase{"SAMPA word in a unit of its own", "Das #SAMPA=h a l o;Hallo;NN# ist",
                 {Unit("MsgSentence (Offset 0, Length 32) | MsgWord (Offset 0, Length 3)", "Das") +
                  Unit("MsgWord (Offset 19, Length 5) | UserSampa (Sampa h a l o, POS NN)") +
                  Unit("MsgWord (Offset 29, Length 3)", "ist") + Unit(End, ".")}},
        TextCase{"expansion: several words under one span", "usw. Ja",
                 {Unit("MsgSentence (Offset 0, Length 7) | MsgWord (Offset 0, Length 4)", "und") + Unit("", "so") +
                  Unit("", "weiter") + Unit("MsgWord (Offset 5, Length 2)", "Ja") + Unit(End, ".")}},
        TextCase{"start anchor only where the text begins", "  Also Also",
                 {Unit("MsgSentence (Offset 2, Length 9) | MsgWord (Offset 2, Length 4)", "also") +
                  Unit("MsgWord (Offset 7, Length 4)", "Also") + Unit(End, ".")}},
        TextCase{"a span read as nothing reports no word", "Ja -- nein",
                 {Unit("MsgSentence (Offset 0, Length 10) | MsgWord (Offset 0, Length 2)", "Ja") +
                  Unit("MsgWord (Offset 6, Length 4)", "nein") + Unit(End, ".")}},
        TextCase{"embedded tag splits the word", "Hm",
                 {Unit("MsgSentence (Offset 0, Length 2) | MsgWord (Offset 0, Length 2)", "Hm") +
                  Unit("AudioSilence (Time 100)", "Hmm") + Unit(End, ".")}},
        TextCase{"unknown characters and tags are dropped", "Ja \x01 #FOO=1# #",
                 {Unit("MsgSentence (Offset 0, Length 14) | MsgWord (Offset 0, Length 2)", "Ja") + Unit(End, ".")}}),
    [](const ::testing::TestParamInfo<TextCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so blanks and
      // punctuation are dropped: "full stop" becomes "fullstop". Digits go as well, so two cases
      // that differ only in digits or blanks would collide.
      std::string name;
      for (const char* c = param.param.what; *c != 0; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) name += *c;
      return name;
    });

// n words "a", then a comma and one more word.
std::string WordsThenComma(int words) {
  // Each word takes two characters, which puts the comma at offset 2 * words, for example 78 after
  // 39 words. The comma is token number words + 1.
  std::string text;
  for (int i = 0; i < words; ++i) text += "a ";
  return text + ", b";
}

// Checks both sides of the length limit. Below it, the comma and "b" stay in one Send; above it,
// the comma closes the first Send and "b" opens the second.
TEST(PreParser, CommaEndsOnlyALongSentence) {
  struct CommaCase {
    int wordsBefore;
    size_t sends;
  };
  // The comma is the 40th token: no sentence end; the 41st: an end, and
  // "b" makes a sentence of its own.
  const CommaCase cases[] = {{39, 1}, {40, 2}};
  for (const CommaCase& c : cases) {
    PreParserFixture f;
    Sends sends = f.Run(WordsThenComma(c.wordsBefore));
    ASSERT_EQ(sends.size(), c.sends) << c.wordsBefore;
    // The word bracket follows the last record directly, so in the short case this string matches
    // only if no pause or end record comes after the comma's MsgWord.
    std::string commaUnit = Unit("MsgWord (Offset " + std::to_string(2 * c.wordsBefore) + ", Length 1)" +
                                     (c.sends == 1 ? "" : std::string(" | ") + Pause + " | " + End),
                                 ",");
    EXPECT_NE(sends[0].find(commaUnit), std::string::npos) << c.wordsBefore << "\n" << sends[0];
  }
}

// The expected numbers follow 12 * (octave + 2) + semitone, so C3 is 60. "Eb3" is 60 + 3 = 63,
// "a4" is 72 + 9 = 81, and "h2", the German name for B natural, is 48 + 11 = 59. A plain number is
// taken as it is, and the note letter may have either case.
TEST(PreParser, MidiNotes) {
  const std::pair<const char*, int> notes[] = {{"a4", 81}, {"Eb3", 63}, {"h2", 59}, {"60", 60}};
  PreParserFixture f;
  for (const auto& [note, value] : notes) {
    Sends sends = f.Run(std::string("#MIDI=") + note + "#Ja.");
    // One Send for "Ja." and one for the bare end record that follows a closed sentence.
    ASSERT_EQ(sends.size(), 2u) << note;
    // Ending the pattern in "| MsgWord" proves that the pitch record sits in the unit of the next
    // word, directly before its position.
    EXPECT_NE(sends[0].find("VMBasePitch (Type 4, Value " + std::to_string(value) + ") | MsgWord"), std::string::npos)
        << note << "\n" << sends[0];
  }
}

// Spelling cuts words, not tags: "#VOL=50%#" is still read whole, and its nine characters move "C"
// to offset 11. The SpellOut record itself is consumed and does not appear in the output.
TEST(PreParser, SpellingModeCutsOneCharacterAtATime) {
  PreParserFixture f;
  InputBuilder input;
  input.Spell().Sentence(0).Text("AB#VOL=50%#C");
  Sends sends = f.Run(input);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0], Unit("MsgSentence (Offset 0, Length 12) | MsgWord (Offset 0, Length 1)", "A") +
                          Unit("MsgWord (Offset 1, Length 1)", "B") +
                          Unit("VMVolume (Type 0, Value 50) | MsgWord (Offset 11, Length 1)", "C") + Unit(End, "."));
  EXPECT_TRUE(f.preParser.SpellMode());

  // The mode lasts into the next call; a second SpellOut ends it.
  EXPECT_EQ(f.Run("ABC")[0].find("[ABC]"), std::string::npos);
  InputBuilder off;
  off.Spell().Sentence(0).Text("ABC");
  // Finding "ABC" as a single word of length 3 shows that the record took effect before the text
  // of its own unit was cut.
  EXPECT_NE(f.Run(off)[0].find("MsgWord (Offset 0, Length 3) [ABC]"), std::string::npos);
  EXPECT_FALSE(f.preParser.SpellMode());
}

// SpellOut toggles the mode whatever its current state, so two in one unit leave it off and "ABC"
// stays one word.
TEST(PreParser, TwoSpellOutRecordsCancel) {
  PreParserFixture f;
  InputBuilder input;
  input.Spell().Spell().Sentence(0).Text("ABC");
  Sends sends = f.Run(input);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0], Unit("MsgSentence (Offset 0, Length 3) | MsgWord (Offset 0, Length 3)", "ABC") + Unit(End, "."));
  EXPECT_FALSE(f.preParser.SpellMode());
}

// Three context tags in one text, each changing how the words after it are treated. The values are
// accepted in upper and lower case.
TEST(PreParser, ContextTagSetsSpellingAndPause) {
  PreParserFixture f;
  // The tags take 11, 12 and 12 characters. "A" is therefore at 11 and "b" at 12, the second "Ab"
  // starts at 26, "Ja" at 41 and the full stop at 43.
  Sends sends = f.Run("#CTX=SPELL#Ab #CTX=normal#Ab #CTX=SILENT#Ja.");
  ASSERT_EQ(sends.size(), 2u);
  // The line end between "[A]" and the next MsgWord proves that the letters came out as two units.
  EXPECT_NE(sends[0].find("[A]\nMsgWord (Offset 12, Length 1) [b]\n"), std::string::npos) << sends[0];
  EXPECT_NE(sends[0].find("MsgWord (Offset 26, Length 2) [Ab]"), std::string::npos) << sends[0];
  // The end record follows the MsgWord at once: after SILENT the full stop still closes the
  // sentence, but without its AudioSilence.
  EXPECT_NE(sends[0].find(std::string("MsgWord (Offset 43, Length 1) | ") + End + " [.]"), std::string::npos)
      << sends[0];
  // The silent setting outlasts the call that set it, while spelling was already ended by the
  // "normal" tag.
  EXPECT_TRUE(f.preParser.NoSentencePause());
  EXPECT_FALSE(f.preParser.SpellMode());
}

// The tag becomes a SelectVoiceByName call on the module before the parser, here VoiceDesk, which
// logs name, gender, age and language joined by slashes. FEMALE arrives as 2 and ADULT as 3; LANG
// is read as a decimal number, 1031 being 0x407, German.
TEST(PreParser, VoiceTagAsksUpstream) {
  PreParserFixture f;
  f.Run("#VOICE=NAME=Anna GENDER=FEMALE AGE=ADULT LANG=1031# Ja.");
  ASSERT_EQ(f.desk.requests.size(), 1u);
  EXPECT_EQ(f.desk.requests[0], "Anna/2/3/1031");
}

// Input as the upstream modules send it: several units, words announced by
// TextFX, records with and without text.
struct InputCase {
  // Used unchanged as the GoogleTest parameter name, so it may hold only letters, digits and
  // underscores and must be unique in the table.
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*build)(InputBuilder& input);
  // Only the first Send is described. Inputs that end in a full stop may cause a further one.
  std::string sent;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.what; }

class PreParserInput : public ::testing::TestWithParam<InputCase> {};

// The size is asserted first because sends[0] would be an invalid access on an empty result.
TEST_P(PreParserInput, GivesOneSentence) {
  PreParserFixture f;
  InputBuilder input;
  GetParam().build(input);
  Sends sends = f.Run(input);
  ASSERT_GE(sends.size(), 1u);
  EXPECT_EQ(sends[0], GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PreParserInput,
    ::testing::Values(
        // "Der Dr. kommt." after TextFX replaced "Dr." by "Doktor" and "kommt"
        // by "k o m m t": each upstream word is reported once, with its span.
        InputCase{"UpstreamWordsKeepTheirSpans",
                  [](InputBuilder& in) {
                    // Sets the source position to 0; from here on it advances by plain text and by
                    // announced word lengths.
                    in.Sentence(0).Text("Der ");
                    // The announced length 3 stands for "Dr." in the source. The six letters of
                    // "Doktor" do not count, so the blank is at 7 and the next word at 8.
                    in.Word(3).Text("Doktor");
                    // A zero length closes the upstream word, and text after it counts with its
                    // own characters again.
                    in.Word(0).Bare();
                    in.Text(" ");
                    // Five tokens come from one source word. The first reports the span of 5 and
                    // the others have no MsgWord, so a consumer sees "kommt" once.
                    in.Word(5).Text("k o m m t");
                    in.Word(0).Bare();
                    in.Text(".");
                  },
                  Unit("MsgSentence (Offset 0, Length 14) | MsgWord (Offset 0, Length 3)", "Der") +
                      Unit("MsgWord (Offset 4, Length 3)", "Doktor") + Unit("MsgWord (Offset 8, Length 5)", "k") +
                      Unit("", "o") + Unit("", "m") + Unit("", "m") + Unit("", "t") +
                      Unit(std::string("MsgWord (Offset 13, Length 1) | ") + Pause + " | " + End, ".")},
        // A dictionary word replaced upstream by its transcription: the unit of
        // the transcription reports the word.
        InputCase{"TranscribedUpstreamWordIsReported",
                  [](InputBuilder& in) {
                    in.Sentence(0).Text("Das ");
                    // The unit is left open here so that the length and the transcription end up
                    // in the same one, closed by Bare() without any text.
                    in.Word(4);
                    rec::AddUserSampa(in.Records(), "h a U s", "NN");
                    in.Bare();
                    in.Word(0).Bare();
                    // The blank is at 4 + 4 = 8, which puts "steht" at 9 and makes the sentence 14
                    // long.
                    in.Text(" steht");
                  },
                  Unit("MsgSentence (Offset 0, Length 14) | MsgWord (Offset 0, Length 3)", "Das") +
                      Unit("MsgWord (Offset 4, Length 4) | UserSampa (Sampa h a U s, POS NN)") +
                      Unit("MsgWord (Offset 9, Length 5)", "steht") + Unit(End, ".")},
        // Tags inside an upstream word: the word is reported once, before the
        // tags, and the tags move no source position.
        InputCase{"TagsInsideAnUpstreamWordAreNotCounted",
                  [](InputBuilder& in) {
                    in.Sentence(0).Text("Na ");
                    // The source position moves by the announced 3, not by the length of the
                    // tagged text, so "gut" starts at 3 + 3 + 1 = 7. The AP tag would join a
                    // preceding word, but here it stays in the unit that reports the upstream word
                    // and does not go back to "Na".
                    in.Word(3).Text("#PAU=100# #AP=H%#ja");
                    in.Word(0).Bare();
                    in.Text(" gut");
                  },
                  Unit("MsgSentence (Offset 0, Length 10) | MsgWord (Offset 0, Length 2)", "Na") +
                      Unit("MsgWord (Offset 3, Length 3) | AudioSilence (Time 100) | VMTone (ToBI: 0x00c0 H%)") +
                      Unit("", "ja") + Unit("MsgWord (Offset 7, Length 3)", "gut") + Unit(End, ".")},
        // Pieces cut inside a word: the token spans both, and the next piece's
        // offset does not undo the characters already taken.
        InputCase{"TokensSpanTextUnits",
                  [](InputBuilder& in) {
                    in.Sentence(0).Text("Hal");
                    // An offset of 3 agrees with the three characters already read. "Hallo" keeps
                    // offset 0 and gets length 5 across the two units.
                    in.Sentence(3).Text("lo Welt.");
                  },
                  Unit("MsgSentence (Offset 0, Length 11) | MsgWord (Offset 0, Length 5)", "Hallo") +
                      Unit("MsgWord (Offset 6, Length 4)", "Welt") +
                      Unit(std::string("MsgWord (Offset 10, Length 1) | ") + Pause + " | " + End, ".")},
        // Records that come with text join the next word; a unit without text
        // passes as a unit of its own.
        InputCase{"RecordsWithoutTextPassInTheirOwnUnit",
                  [](InputBuilder& in) {
                    // Written ahead of the MsgSentence of the same unit, yet expected after it:
                    // the parser puts its own sentence record first.
                    rec::AddU16(in.Records(), rec::SysLanguage, 0x407);
                    in.Sentence(0).Text("Ja ");
                    rec::AddAudioFormat(in.Records(), 22050, 16, 1);
                    in.Bare();
                    // A second MsgSentence from upstream updates the position but starts no new
                    // sentence; the output has a single one of length 7.
                    in.Sentence(3).Text("nein");
                  },
                  Unit("MsgSentence (Offset 0, Length 7) | SysLanguage (LanguageID 0407) | MsgWord (Offset 0, Length 2)",
                       "Ja") +
                      Unit("AudioFormat (SampleRate 22050, BitsPerSample 16, Channels 1)") +
                      Unit("MsgWord (Offset 3, Length 4)", "nein") + Unit(End, ".")}),
    [](const ::testing::TestParamInfo<InputCase>& param) { return std::string(param.param.what); });

// A "." is added only to close words that were left open. With no word read, the end record goes
// out bare, in the same Send as the passed record.
TEST(PreParser, RecordsAloneGetNoFullStop) {
  PreParserFixture f;
  InputBuilder input;
  rec::AddEmpty(input.Records(), rec::MsgFinish);
  input.Bare();
  Sends sends = f.Run(input);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0], Unit("MsgFinish ()") + Unit(End));
}

// Text without punctuation is cut by size. The source is 4 + 229 * 5 = 1149 characters long, and
// no word may get lost or doubled at the cut.
TEST(PreParser, LongSentencesAreCutAndTheRestTokenized) {
  PreParserFixture f;
  std::string text;
  const int words = 230;
  for (int i = 0; i < words; ++i) text += i == 0 ? "wort" : " wort";
  Sends sends = f.Run(text);
  ASSERT_EQ(sends.size(), 2u);
  // DescribeUnits ends every unit with one line end, so counting line ends counts units.
  auto countUnits = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  auto countWords = [](const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find("[wort]"); at != std::string::npos; at = s.find("[wort]", at + 1)) ++n;
    return n;
  };
  // These are 221 words and the closing unit, which leaves 9 words for the second Send.
  EXPECT_EQ(countUnits(sends[0]), 222);
  EXPECT_EQ(countWords(sends[0]) + countWords(sends[1]), static_cast<size_t>(words));
  // Finding the last match exactly one unit length before the end means the Send finishes with it.
  // The cut sentence gets the same added "." as the end of a text.
  EXPECT_EQ(sends[0].rfind(Unit(End, ".")), sends[0].size() - Unit(End, ".").size());
  // Word 221, counted from zero, starts at 221 * 5 = 1105, and the 9 words left span 9 * 5 - 1 =
  // 44 characters. Position 0 means that nothing precedes it in the Send.
  EXPECT_EQ(sends[1].find("MsgSentence (Offset 1105, Length 44) | MsgWord (Offset 1105, Length 4) [wort]\n"), 0u)
      << sends[1].substr(0, 200);
  EXPECT_EQ(sends[1].rfind(Unit(End, ".")), sends[1].size() - Unit(End, ".").size());
}

// A receiver that returns 0 stops the call at once: of three sentences only the first is sent, and
// Process hands the 0 back to its caller.
TEST(PreParser, FailedSendEndsTheCall) {
  PreParserFixture f;
  f.recorder.result = 0;
  Sends sends = f.Run("Ja. Nein. Doch.");
  EXPECT_EQ(sends.size(), 1u);
  EXPECT_EQ(f.lastResult, 0);
}

// An empty rule string makes the fixture load no component. Text then stays in one piece and no
// end record is added. The position records and SpellOut are taken out while other records pass,
// and SpellOut still switches the mode.
TEST(PreParser, WithoutRulesTextPassesUnchanged) {
  PreParserFixture f("");
  InputBuilder input;
  rec::AddU16(input.Records(), rec::SysLanguage, 0x407);
  input.Spell().Sentence(5).Word(3).Text("Hallo Welt.");
  rec::AddEmpty(input.Records(), rec::MsgFinish);
  input.Bare();
  Sends sends = f.Run(input);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0], Unit("SysLanguage (LanguageID 0407)", "Hallo Welt.") + Unit("MsgFinish ()"));
  EXPECT_TRUE(f.preParser.SpellMode());
}

// Follows two components through loading, activation, selection and release. The steps build on
// each other, so their order must be kept.
TEST(PreParser, ComponentOperations) {
  PreParserFixture f;
  FontWriter::AddComponent(f.body, PreParserBase::ChunkIdPREP, MakeTestUuid(2), "Second", Bytes(TestRuleText()));
  ASSERT_EQ(f.preParser.LoadChunk(f.body.Child(1)), 1);
  // Loading a held UUID again makes it current without a copy.
  ASSERT_EQ(f.preParser.LoadChunk(f.body.Child(0)), 1);
  EXPECT_EQ(f.preParser.Components().Count(), 2u);

  // Only the UUID is filled in, which is all these lookups need.
  CatalogueEntry first;
  first.uuid = MakeTestUuid(1);
  CatalogueEntry second;
  second.uuid = MakeTestUuid(2);
  CatalogueEntry unknown;
  unknown.uuid = MakeTestUuid(9);
  // The answer is 3 for the current component, 2 for one that is held but not current and 0 for an
  // unknown one. The repeated load above made the first one current again.
  EXPECT_EQ(f.preParser.QueryVoice(first), 3);
  EXPECT_EQ(f.preParser.QueryVoice(second), 2);
  EXPECT_EQ(f.preParser.QueryVoice(unknown), 0);
  EXPECT_EQ(f.preParser.Activate(second.uuid), 1);
  EXPECT_EQ(f.preParser.QueryVoice(second), 3);
  EXPECT_EQ(f.preParser.Activate(unknown.uuid), 0);
  EXPECT_EQ(f.preParser.SelectVoice(first), 1);
  // The second component was activated earlier, but the selected voice is now the first, and only
  // releasing that one succeeds. Afterwards the first answers 0, just like a UUID that was never
  // loaded.
  EXPECT_EQ(f.preParser.ReleaseVoice(second), 0);
  EXPECT_EQ(f.preParser.ReleaseVoice(first), 1);
  EXPECT_EQ(f.preParser.QueryVoice(first), 0);

  // Another module's chunk goes on down the chain.
  ChunkNode& other = FontWriter::AddComponent(f.body, MakeChunkId("PARS"), MakeTestUuid(3), "P", {1, 2, 3});
  EXPECT_EQ(f.preParser.LoadChunk(&other), 0);
}

}  // namespace
}  // namespace snv::test
