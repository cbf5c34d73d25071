// Sentences through the parser: the hierarchy records of each word, units
// that are not words, words the lexicon does not know, user words, and the
// decision trees' choice.
#include <gtest/gtest.h>

#include "tests/text/ParserFixture.h"

namespace snv::test {
namespace {

using Kinds = std::vector<uint32_t>;

const Kinds AllFive = {rec::MsgWord, rec::PCWORD, rec::PCRP, rec::PCAP, rec::PCIP, rec::PCSentence};

class ParserSentences : public testing::Test {
 protected:
  void SetUp() override {
    font_ = LoadFixture("parser-font.txt");
    ASSERT_EQ(chain_.Load(*font_), 1);
  }
  std::unique_ptr<Container> font_;
  ParserChain chain_;
};

TEST_F(ParserSentences, FirstWordCarriesAllFiveLevelsLaterOnesOnlyTheWord) {
  const std::vector<OutUnit> units = chain_.Run(Sentence().Words({"Haus", "ist", "alt", "."}));
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].Kinds(), AllFive);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(units[i].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD})) << i;
  // Word: its category; RP and AP: their first word's; IP 7, sentence 9.
  EXPECT_EQ(units[0].U32(rec::PCWORD), 1u);
  EXPECT_EQ(units[0].U32(rec::PCRP), 1u);
  EXPECT_EQ(units[0].U32(rec::PCAP), 1u);
  EXPECT_EQ(units[0].U32(rec::PCIP), 7u);
  EXPECT_EQ(units[0].U32(rec::PCSentence), 9u);
  EXPECT_EQ(units[1].U32(rec::PCWORD), 2u);
  EXPECT_EQ(units[2].U32(rec::PCWORD), 3u);
  EXPECT_EQ(units[3].U32(rec::PCWORD), 6u);
}

TEST_F(ParserSentences, AWordThatBeginsNewGroupsCarriesTheirLevels) {
  // The marker rules: the word after a comma begins an RP, and the RP after
  // one with a comma begins an AP.
  const std::vector<OutUnit> units = chain_.Run(Sentence().Words({"der", "Rad", ",", "Haus", "ist", "."}));
  ASSERT_EQ(units.size(), 6u);
  EXPECT_EQ(units[0].Kinds(), AllFive);
  EXPECT_EQ(units[2].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD}));
  EXPECT_EQ(units[3].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD, rec::PCRP, rec::PCAP}));
  EXPECT_EQ(units[3].U32(rec::PCRP), 1u);
  EXPECT_EQ(units[3].U32(rec::PCAP), 1u);
  EXPECT_EQ(units[0].U32(rec::PCRP), 9u);  // the RP of "der Rad ,"
  EXPECT_EQ(units[4].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD}));
}

TEST_F(ParserSentences, UnitsWithRecordsOnlyPassAndKeepThePairing) {
  Sentence sentence;
  sentence.Word("Haus").Silence(300).Word("Rad").Word(".");
  const std::vector<OutUnit> units = chain_.Run(sentence);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].Phonemes(), "#h'(au)s");
  EXPECT_EQ(units[1].Kinds(), Kinds{rec::AudioSilence});
  EXPECT_TRUE(units[1].data.empty());
  EXPECT_EQ(units[2].Phonemes(), "#r'a:t");
  EXPECT_EQ(units[2].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD}));
  EXPECT_EQ(units[3].U32(rec::PCWORD), 6u);
}

TEST_F(ParserSentences, ASentenceWithoutWordsPassesAsItCame) {
  Sentence sentence;
  sentence.Silence(100).Silence(200);
  const std::vector<OutUnit> units = chain_.Run(sentence);
  ASSERT_EQ(chain_.sink.received.size(), 1u);
  EXPECT_EQ(chain_.sink.received[0], sentence.Bytes());
}

TEST_F(ParserSentences, AnUnknownWordPassesAsTextAndTheOthersKeepTheirOwn) {
  Sentence sentence;
  sentence.Words({"Haus", "xyz", "Rad", "."});
  const std::vector<uint8_t> in = sentence.Bytes();
  const std::vector<OutUnit> units = chain_.Run(sentence);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].Phonemes(), "#h'(au)s");
  EXPECT_EQ(units[0].Kinds(), AllFive);
  // xyz: its records and its text reference as they came, no hierarchy.
  EXPECT_EQ(units[1].Kinds(), Kinds{rec::MsgWord});
  EXPECT_EQ(units[1].data, ReadUnits(in)[1].data);
  EXPECT_FALSE(HoldsPhonemeItems(static_cast<uint32_t>(units[1].data.size())));
  EXPECT_EQ(units[2].Phonemes(), "#r'a:t");
  EXPECT_EQ(units[2].Kinds(), (Kinds{rec::MsgWord, rec::PCWORD}));
  EXPECT_EQ(units[2].U32(rec::PCWORD), 1u);
  EXPECT_EQ(units[3].U32(rec::PCWORD), 6u);
}

TEST_F(ParserSentences, PhonemeDataNeverHasTheSizeOfATextReference) {
  // Eight bytes of items would read as a text reference on 32-bit systems,
  // twelve on 64-bit ones: a padding item 0 follows them.
  const std::vector<OutUnit> units = chain_.Run(Sentence().Words({"Fenster", "Haust\xFCr", "Bahnhof", "."}));
  for (const OutUnit& unit : units) {
    EXPECT_FALSE(IsTextReference(static_cast<uint32_t>(unit.data.size())));
    if (!unit.data.empty()) {
      EXPECT_TRUE(HoldsPhonemeItems(static_cast<uint32_t>(unit.data.size())));
    }
  }
}

TEST_F(ParserSentences, AUserWordIsItsTranscriptionWithTheMarkersCategory) {
  const std::vector<OutUnit> units = chain_.Run(Sentence().UserWord("t'Est", "NNAL").Word("."));
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].Phonemes(), "#t'Est");
  EXPECT_EQ(units[0].Kinds(), (Kinds{rec::UserSampa, rec::PCWORD, rec::PCRP, rec::PCAP, rec::PCIP, rec::PCSentence}));
  EXPECT_EQ(units[0].U32(rec::PCWORD), 8u);
}

TEST_F(ParserSentences, AUserWordOfAnUnknownPartOfSpeechTakesThePause) {
  const std::vector<OutUnit> units = chain_.Run(Sentence().UserWord("h'aI", "XY").Word("."));
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].Phonemes(), "#h'aI");
  EXPECT_EQ(units[0].U32(rec::PCWORD), 0x0Au);
}

TEST(ParserWithoutComponent, PassesEverythingUnchanged) {
  ParserChain chain;
  Sentence sentence;
  sentence.Words({"Haus", "."});
  chain.parser.Process(sentence.Data(), sentence.Length());
  ASSERT_EQ(chain.sink.received.size(), 1u);
  EXPECT_EQ(chain.sink.received[0], sentence.Bytes());
  EXPECT_EQ(chain.parser.CountAnalyses("Haus", 4), 0);
}

struct ChoiceCase {
  const char* name;
  const char* fixture;
  const char* first;   // phonemes of the sentence's first "alt"
  const char* second;  // and of the one after it
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ParserChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ParserChoice, OfTheTwoAnalysesOfAlt) {
  auto font = LoadFixture(GetParam().fixture);
  ParserChain chain;
  ASSERT_EQ(chain.Load(*font), 1);
  const std::vector<OutUnit> units = chain.Run(Sentence().Words({"alt", "alt", "."}));
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].Phonemes(), GetParam().first);
  EXPECT_EQ(units[1].Phonemes(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, ParserChoice,
    testing::Values(
        // Without trees the best-scored analysis, the whole word.
        ChoiceCase{"HighestScoreWithoutTrees", "parser-font.txt", "#'alt", "#'alt"},
        // The trees (weight 100) choose al + t for the first word only.
        ChoiceCase{"TreesChoose", "parser-trees.txt", "#'a:l#t", "#'alt"}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace snv::test
