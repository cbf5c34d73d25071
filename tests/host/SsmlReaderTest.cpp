/*
 * Feeds SSML to ReadSsml and compares the passages it returns, each a voice request with a list of
 * speech fragments, with expected text. FragmentLines writes a fragment as one line: its action,
 * the offset in the document after the @, its text or length, and the settings that differ from
 * the defaults. Two tables, for well-formed and for malformed input, run through Read, which
 * expects a single passage. The tests after them call ReadSsml directly where several passages or
 * another starting state matter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "tests/host/FragmentText.h"
#include "tools/enginehost/SsmlReader.h"

namespace sonvel::test {
namespace {

using Lines = std::vector<std::string>;

// Offsets count the markup too: in a<break time="300ms"/>b the silence is at 1 and b at 22, since
// the tag is 21 characters long.
struct SsmlCase {
  const char* name;
  const char* ssml;
  Lines fragments;  // of the first passage
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of SsmlCase. A
// failure then shows the case's name instead of the bytes of the struct.
void PrintTo(const SsmlCase& c, std::ostream* out) { *out << c.name; }

// The fragments of a one-passage document.
Lines Read(const std::string& ssml) {
  // The source is UTF-8 but ReadSsml takes UTF-16, so offsets count UTF-16 units, not bytes.
  std::vector<SsmlPassage> passages = ReadSsml(Utf16FromUtf8(ssml), DefaultSpeakState());
  EXPECT_EQ(passages.size(), 1u) << ssml;
  // An empty document still gives one passage, as a test below checks, so front() has something to
  // return.
  return FragmentLines(passages.front().fragments);
}

// Writes the codes as they stand in a pronounce line, two hex digits each with blanks between:
// 0x0a and 0x1f become "0a 1f". The symbols must be ones the engine knows, since the result is
// unwrapped without a check.
std::string CodesOf(const char* sampa) {
  std::string text;
  std::vector<uint8_t> codes = snv::SampaToCodes(sampa).value();
  for (uint8_t code : codes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%02x", text.empty() ? "" : " ", code);
    text += hex;
  }
  return text;
}

// Some results follow from sums. A rate of +50% adds 4, so two nested ones give 8; -6dB is about
// half the amplitude, so volume 100 becomes 50. An entity ends its fragment because &amp; is five
// characters of source but one of text, and later offsets would be wrong. A sentence that opens
// after unfinished text first closes it: the lone full stop at 25 stands where the <s> begins,
// outside the emphasis that has already ended.
const SsmlCase kElementCases[] = {
    {"PlainText", "Guten Tag.", {"speak@0 \"Guten Tag.\""}},
    {"SpeakRootIsSilent", "<speak>Hallo</speak>", {"speak@7 \"Hallo\""}},
    {"XmlDeclarationAndCommentArePassedOver", "<?xml version=\"1.0\"?><speak><!-- x -->Ja</speak>",
     {"speak@38 \"Ja\""}},
    {"EntityJoinsTheTextBeforeIt", "Tag &amp; Nacht",
     {"speak@0 \"Tag &\"", "speak@9 \" Nacht\""}},
    {"NumericEntities", "&#65;&#x42;", {"speak@0 \"A\"", "speak@5 \"B\""}},
    {"LineBreaksAreBlanks", "eins\nzwei\tdrei", {"speak@0 \"eins zwei drei\""}},
    {"MarkIsABookmarkBetweenTexts", "<speak>Hallo <mark name=\"m1\"/>Welt</speak>",
     {"speak@7 \"Hallo \"", "bookmark@13 \"m1\"", "speak@30 \"Welt\""}},
    {"BreakTimes", "a<break time=\"300ms\"/>b<break time=\"1.5s\"/>c<break time=\"5min\"/>d",
     {"speak@0 \"a\"", "silence@1 300ms", "speak@22 \"b\"", "silence@23 1500ms", "speak@43 \"c\"", "speak@64 \"d\""}},
    {"BreakStrengths", "<break/><break strength=\"weak\"/><break strength=\"none\"/><break strength=\"x-strong\"/>",
     {"silence@0 400ms", "silence@8 250ms", "silence@56 1200ms"}},
    {"LongBreakIsCutToAMinute", "<break time=\"3600s\"/>", {"silence@0 60000ms"}},
    {"ProsodyHoldsUntilItsEndTag",
     "<prosody rate=\"fast\" pitch=\"+2st\" volume=\"soft\">schnell</prosody> normal",
     {"speak@48 \"schnell\" rate=4 pitch=2 volume=40", "speak@65 \" normal\""}},
    {"NestedProsodyIsRelativeToItsParent",
     "<prosody rate=\"+50%\"><prosody rate=\"+50%\" volume=\"-6dB\">x</prosody></prosody>",
     {"speak@56 \"x\" rate=8 volume=50"}},
    {"SayAsCharactersIsSpelledOut", "<say-as interpret-as=\"characters\">ABC</say-as> gut",
     {"spell@34 \"ABC\"", "speak@46 \" gut\""}},
    {"SayAsOfOtherKindsIsRead", "<say-as interpret-as=\"date\">1.2.</say-as>", {"speak@28 \"1.2.\""}},
    {"SubSpeaksItsAlias", "<sub alias=\"Welt-Gesundheits-Organisation\">WHO</sub>!",
     {"speak@0 \"Welt-Gesundheits-Organisation\"", "speak@52 \"!\""}},
    {"EmphasisAndLanguage", "<emphasis>laut</emphasis><s xml:lang=\"de-CH\">Grüezi.</s>",
     {"speak@10 \"laut\" emphasis", "speak@25 \".\"", "speak@45 \"Grüezi.\" lang=0807"}},
    {"SentenceWithoutFinalPunctuationGetsAFullStop", "<s>Hallo</s><s>Welt!</s><p>Neu</p>",
     {"speak@3 \"Hallo.\"", "speak@15 \"Welt!\"", "speak@27 \"Neu.\"", "silence@30 250ms"}},
    {"DescriptionIsNotSpoken", "<audio src=\"x.wav\"><desc>Klingel</desc>Ding</audio>", {"speak@39 \"Ding\""}},
};

// The empty class gives the parameterized suite its name and its parameter type; each row of the
// table becomes a test.
class SsmlElements : public testing::TestWithParam<SsmlCase> {};

TEST_P(SsmlElements, BecomeFragments) { EXPECT_EQ(Read(GetParam().ssml), GetParam().fragments); }

// The row's name becomes the end of the test's name, so names must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Ssml, SsmlElements, testing::ValuesIn(kElementCases),
                         [](const testing::TestParamInfo<SsmlCase>& param) { return std::string(param.param.name); });

// Whatever does not parse is read as the text it is.
const SsmlCase kMalformedCases[] = {
    {"LessThanInText", "a < b", {"speak@0 \"a < b\""}},
    {"UnclosedTag", "Hallo <mark name=\"x\"", {"speak@0 \"Hallo <mark name=\"x\"\""}},
    {"UnquotedAttribute", "<break time=300ms/>x", {"speak@0 \"<break time=300ms/>x\""}},
    {"AttributesWithoutBlank", "<mark name=\"a\"name=\"b\"/>", {"speak@0 \"<mark name=\"a\"name=\"b\"/>\""}},
    {"UnknownEntity", "&nbsp;&#0;&#xD800;&amp", {"speak@0 \"&nbsp;&#0;&#xD800;&amp\""}},
    {"UnclosedComment", "x<!-- y", {"speak@0 \"x<!-- y\""}},
    {"CdataIsText", "<![CDATA[<b>]]>c", {"speak@9 \"<b>\"", "speak@15 \"c\""}},
    {"EndTagWithoutStartIsPassedOver", "a</prosody>b", {"speak@0 \"a\"", "speak@11 \"b\""}},
    {"EndTagClosesWhatIsInside", "<prosody rate=\"fast\"><emphasis>a</prosody>b",
     {"speak@31 \"a\" rate=4 emphasis", "speak@42 \"b\""}},
    {"BadValuesChangeNothing", "<prosody rate=\"quick\" pitch=\"5\" volume=\"-x\">a</prosody><break time=\"-1s\"/>",
     {"speak@44 \"a\""}},
    {"MarkWithoutName", "<mark/>a", {"speak@7 \"a\""}},
};

// Malformed markup is kept as text, but well-formed tags with unusable values are dropped without
// effect: a break of -1s gives no silence. An end tag also closes elements left open inside it, so
// b after </prosody> has lost its emphasis as well.
class SsmlMalformed : public testing::TestWithParam<SsmlCase> {};

TEST_P(SsmlMalformed, IsReadAsText) { EXPECT_EQ(Read(GetParam().ssml), GetParam().fragments); }

INSTANTIATE_TEST_SUITE_P(Ssml, SsmlMalformed, testing::ValuesIn(kMalformedCases),
                         [](const testing::TestParamInfo<SsmlCase>& param) { return std::string(param.param.name); });

TEST(SsmlPhoneme, SampaBecomesTheEnginesPhonemesInsteadOfTheText) {
  // Blanks between the symbols do not change the codes. The phonemes take the offset of the tag,
  // 0, and the exclamation mark follows at 57, after the replaced word and the end tag.
  EXPECT_EQ(Read("<phoneme alphabet=\"x-sampa\" ph=\"h a l o:\">Hallo</phoneme>!"),
            (Lines{"pronounce@0 [" + CodesOf("halo:") + "]", "speak@57 \"!\""}));
  // Another alphabet, or symbols the engine does not know, leave the text.
  EXPECT_EQ(Read("<phoneme alphabet=\"ipa\" ph=\"halo\">Hallo</phoneme>"), (Lines{"speak@34 \"Hallo\""}));
  // The ä is two bytes in UTF-8 but one UTF-16 unit, which is why the text starts at 22 and not
  // 23.
  EXPECT_EQ(Read("<phoneme ph=\"%%%@@@\u00e4\">Hallo</phoneme>"), (Lines{"speak@22 \"Hallo\""}));
}

// A change of voice ends the passage and its sentence: Erst and Kind gain a full stop, Bernd.
// already has one, and Wieder gets none because the document merely ends there.
TEST(SsmlPassages, AnotherVoiceSpeaksAPassageOfItsOwn) {
  std::string ssml =
      "<speak>Erst<voice gender=\"female\" age=\"8\">Kind</voice>"
      "<voice name=\"Sonvel Bernd\">Bernd.</voice>Wieder</speak>";
  std::vector<SsmlPassage> passages = ReadSsml(Utf16FromUtf8(ssml), DefaultSpeakState());
  ASSERT_EQ(passages.size(), 4u);
  // An empty request asks for no particular voice; the text after the last </voice> returns to it.
  EXPECT_EQ(passages[0].voice, VoiceRequest{});
  EXPECT_EQ(FragmentLines(passages[0].fragments), (Lines{"speak@7 \"Erst.\""}));
  // Gender and age become attribute words: female turns into Female and an age of 8 into Child.
  EXPECT_EQ(passages[1].voice, (VoiceRequest{"", "Female", "Child"}));
  EXPECT_EQ(FragmentLines(passages[1].fragments), (Lines{"speak@42 \"Kind.\""}));
  EXPECT_EQ(passages[2].voice, (VoiceRequest{"Sonvel Bernd", "", ""}));
  EXPECT_EQ(FragmentLines(passages[2].fragments), (Lines{"speak@81 \"Bernd.\""}));
  EXPECT_EQ(passages[3].voice, VoiceRequest{});
  EXPECT_EQ(FragmentLines(passages[3].fragments), (Lines{"speak@95 \"Wieder\""}));
}

// Closing the voice opens the way back to the outer one, but no text follows, so there are two
// passages and not three.
TEST(SsmlPassages, AVoiceEndingWithTheDocumentLeavesNoEmptyPassage) {
  std::vector<SsmlPassage> passages =
      ReadSsml(u"a<voice gender=\"male\">b</voice>", DefaultSpeakState());
  ASSERT_EQ(passages.size(), 2u);
  EXPECT_EQ(FragmentLines(passages[1].fragments), (Lines{"speak@22 \"b.\""}));
  EXPECT_EQ(ReadSsml(u"", DefaultSpeakState()).size(), 1u);
}

// The base differs from the defaults in all three settings, so a reader that used fixed defaults
// would show. +50% adds 4 to the base rate of 2 and gives 6, while "default" means -3 and 50 here,
// not 0 and 100.
TEST(SsmlBase, TheHostsStateIsTheStartAndWhatDefaultReturnsTo) {
  SPVSTATE base = DefaultSpeakState();
  base.RateAdj = 2;
  base.PitchAdj.MiddleAdj = -3;
  base.Volume = 50;
  std::vector<SsmlPassage> passages = ReadSsml(
      u"a<prosody rate=\"+50%\" pitch=\"default\" volume=\"default\">b</prosody>", base);
  ASSERT_EQ(passages.size(), 1u);
  EXPECT_EQ(FragmentLines(passages[0].fragments),
            (Lines{"speak@0 \"a\" rate=2 pitch=-3 volume=50", "speak@55 \"b\" rate=6 pitch=-3 volume=50"}));
}

// Each of the 5000 end tags must be matched to its start, however the reader limits its depth. The
// y after them shows this: it is spoken without a rate, so no level is left open.
TEST(SsmlDepth, DeepNestingStaysBounded) {
  std::string ssml;
  for (int i = 0; i < 5000; ++i) ssml += "<prosody rate=\"+1%\">";
  ssml += "x";
  for (int i = 0; i < 5000; ++i) ssml += "</prosody>";
  ssml += "y";
  Lines lines = Read(ssml);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 5), "speak");
  EXPECT_NE(lines[1].find("\"y\""), std::string::npos);
  EXPECT_EQ(lines[1].find("rate="), std::string::npos);
}

}  // namespace
}  // namespace sonvel::test
