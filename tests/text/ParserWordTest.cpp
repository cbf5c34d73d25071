// Words analysed with the hand-written parser font: their analyses and
// scores, and the phoneme items built from them.
#include <gtest/gtest.h>

#include "engine/framework/Trace.h"
#include "tests/text/ParserFixture.h"

namespace snv::test {
namespace {

class ParserWords : public testing::Test {
 protected:
  void SetUp() override {
    font_ = LoadFixture("parser-font.txt");
    ASSERT_EQ(chain_.Load(*font_), 1);
  }
  std::unique_ptr<Container> font_;
  ParserChain chain_;
};

struct ScoreCase {
  const char* name;
  const char* word;
  uint32_t fragmentation;  // high half of the best analysis' score word
  uint32_t junction;       // low half
  uint32_t category;
  size_t analyses;
  size_t morphs;  // of the best analysis
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.word; }

class ParserScores : public ParserWords, public testing::WithParamInterface<ScoreCase> {};

TEST_P(ParserScores, BestAnalysis) {
  const ScoreCase& c = GetParam();
  const std::optional<WordReport> report = chain_.Inspect(c.word);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->parts.size(), 1u);
  const std::vector<AnalysisReport>& analyses = report->parts[0].analyses;
  ASSERT_EQ(analyses.size(), c.analyses);
  EXPECT_EQ(analyses[0].score >> 16, c.fragmentation);
  EXPECT_EQ(analyses[0].score & 0xFFFF, c.junction);
  EXPECT_EQ(analyses[0].category, c.category);
  EXPECT_EQ(analyses[0].readings.size(), c.morphs);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ParserScores,
    testing::Values(
        // One morph: 10000. Haus + Tür: 10000 x (16 + 9 - 7) / 42.
        ScoreCase{"OneMorph", "Haus", 10000, 10000, 1, 1, 1},
        ScoreCase{"FourPlusThree", "Haust\xFCr", 4285, 4285, 1, 1, 2},
        ScoreCase{"BahnPlusHof", "Bahnhof", 4285, 4285, 1, 1, 2},
        // Tür + en: 10000 x (9 + 4 - 5) / 20.
        ScoreCase{"StemAndSuffix", "T\xFCren", 4000, 4000, 1, 1, 2},
        // alt as a whole word beats al + t (10000 x 2 / 6) of another category.
        ScoreCase{"WholeWordBeforeCompound", "alt", 10000, 10000, 3, 2, 1},
        // "ver" may only begin a compound, "kauf" stand alone or end one.
        ScoreCase{"PrefixAndStem", "verkauf", 4285, 4285, 2, 1, 2}),
    [](const testing::TestParamInfo<ScoreCase>& param) { return std::string(param.param.name); });

TEST_F(ParserWords, MorphsOnlyWhereTheyMayStand) {
  for (const char* word : {"xyz", "ver", "enhaus", "hausver", "Hau"}) {
    const std::optional<WordReport> report = chain_.Inspect(word);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->analysed) << word;
  }
}

TEST_F(ParserWords, WordQueriesTakeTheLongestAnalysedBeginning) {
  EXPECT_EQ(chain_.parser.CountAnalyses("Haus T\xFCr", 8), 4);
  EXPECT_EQ(chain_.parser.CountAnalyses("Haust\xFCr.", 7), 7);
  EXPECT_EQ(chain_.parser.CountAnalyses("Hausx", 5), 0);
  EXPECT_EQ(chain_.parser.CountAnalyses("Haus", 3), 0);
  EXPECT_EQ(chain_.parser.CountAnalyses("Haus\0T\xFCr", 8), 4);
  uint32_t score = 0;
  int length = 0;
  EXPECT_EQ(chain_.parser.AnalyseWord("Bahnhof ist", 11, &score, &length), 1);
  EXPECT_EQ(score, 4285u << 16 | 4285u);
  EXPECT_EQ(length, 7);
}

struct PhonemeCase {
  const char* name;
  const char* word;
  const char* phonemes;  // in the trace's phoneme dump form
};

void PrintTo(const PhonemeCase& c, std::ostream* out) { *out << c.word; }

class ParserPhonemes : public ParserWords, public testing::WithParamInterface<PhonemeCase> {};

TEST_P(ParserPhonemes, OfTheChosenAnalysis) {
  const std::optional<WordReport> report = chain_.Inspect(GetParam().word);
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->analysed);
  EXPECT_EQ(PhonemeItemsText(reinterpret_cast<const uint8_t*>(report->items.data()), report->items.size() * 2),
            GetParam().phonemes);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ParserPhonemes,
    testing::Values(
        PhonemeCase{"StressAndWordStart", "Haus", "#h'(au)s"},
        PhonemeCase{"LengthMark", "Bahn", "#b'a:n"},
        // The second part of a compound keeps its stress as secondary.
        PhonemeCase{"SecondaryStressInTheSecondPart", "Haust\xFCr", "#h'(au)s#t\"y:r"},
        PhonemeCase{"CompoundPartStartsASyllable", "Bahnhof", "#b'a:n#h\"o:f"},
        // A soft junction gives way to the syllable before the nucleus.
        PhonemeCase{"SoftJunctionBeforeOneConsonant", "T\xFCren", "#t'y:-r@n"},
        // Two consonants between the nuclei: the longest permitted onset.
        PhonemeCase{"OnsetFromTheList", "Fenster", "#f'En-st6"},
        // "ver" places the stress on the first nucleus of the morph after it.
        PhonemeCase{"StressPlacedByThePrefix", "verkauf", "#f6-k'(au)f"},
        // A word without stress marks gets it on its first nucleus.
        PhonemeCase{"StressOnTheFirstNucleus", "der", "#d'e:6"},
        PhonemeCase{"StressOnTheOnlyNucleus", "Kauf", "#k'(au)f"},
        // The post-lexical rule d# -> t: final devoicing.
        PhonemeCase{"Substitution", "Rad", "#r'a:t"},
        // "_" parts: Haus pronounced, the marker's analysis for the category.
        PhonemeCase{"MarkerPart", "Haus_\\$NNAL\\", "#h'(au)s"}),
    [](const testing::TestParamInfo<PhonemeCase>& param) { return std::string(param.param.name); });

TEST_F(ParserWords, AMarkerPartGivesTheWordItsAnalyses) {
  const std::optional<WordReport> report = chain_.Inspect("Haus_\\$NNAL\\");
  ASSERT_TRUE(report);
  ASSERT_EQ(report->parts.size(), 2u);
  EXPECT_EQ(report->parts[0].analyses[0].category, 1u);
  ASSERT_EQ(report->parts[1].analyses.size(), 1u);
  EXPECT_EQ(report->parts[1].analyses[0].category, 8u);
  EXPECT_EQ(report->records.values[0], 8u);  // PCWORD: the marker's category
}

TEST_F(ParserWords, TraceShowsEachWordWithItsItems) {
  TraceStartInMemory(TraceLevelInternals, TraceModules);
  chain_.Run(Sentence().Words({"Haus", "xyz", "."}));
  const std::string trace = TraceTake();
  TraceStop();
  // Bits 14 and 15 (morph start, nucleus) are gone once the word is done.
  EXPECT_NE(trace.find("ParserBase word \"Haus\": 0868 01d0 0073\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("\"xyz\""), std::string::npos) << trace;
}

}  // namespace
}  // namespace snv::test
