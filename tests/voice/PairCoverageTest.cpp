/*
 * Tests the inventory of phone pairs, first with a few hand-made words and then as the build wrote
 * it. The built inventory is read from its text file and checked against sample words that are
 * transcribed afresh by the voice source. Each pair found that way must be listed, and nearly all
 * must have a unit of both classes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/framework/Phonemes.h"
#include "tests/voice/VoiceSource.h"
#include "voices/german/acoustics/PairInventory.h"

namespace german {
namespace {

constexpr uint8_t Pause = snv::PhonemePause;

TEST(PairInventory, CollectsPairsInsideAcrossAndAtPauses) {
  PairInventory inventory;
  inventory.AddWord({'d', 'a', 's'});  // das
  inventory.AddWord({'z', 'o'});       // so
  // Called once all words are in and before the pairs are read.
  inventory.Complete();
  const auto& pairs = inventory.Pairs();
  // Gives 0 for a missing pair, where at() alone would throw.
  auto origins = [&](uint8_t l, uint8_t r) { return pairs.count({l, r}) ? pairs.at({l, r}).origins : 0; };
  EXPECT_EQ(origins('d', 'a'), InWord);
  EXPECT_EQ(origins('a', 's'), InWord);
  EXPECT_EQ(origins('z', 'o'), InWord);
  EXPECT_EQ(origins('s', 'z'), AcrossWords);  // das so
  EXPECT_EQ(origins('o', 'd'), AcrossWords);  // so das
  EXPECT_EQ(origins('s', 'd'), AcrossWords);  // das das
  EXPECT_EQ(origins('o', 'z'), AcrossWords);  // so so
  EXPECT_EQ(origins(Pause, 'd'), AtPause);
  EXPECT_EQ(origins('o', Pause), AtPause);
  EXPECT_EQ(origins('a', 'o'), 0);
  // Three pairs lie inside the words, two word ends times two word beginnings give four joins, and
  // two beginnings and two ends at a pause give four more.
  EXPECT_EQ(pairs.size(), 3u + 4u + 4u);
  EXPECT_EQ(inventory.CountOf(AcrossWords), 4u);
}

TEST(PairInventory, SkipsForeignAndSpeltReadings) {
  PairInventory inventory;
  EXPECT_FALSE(inventory.AddTranscription("(en) 'e@ b a g (de)", test::Phones()));
  EXPECT_FALSE(inventory.AddTranscription("r ,Y: m I S  _ 'a x t", test::Phones()));
  EXPECT_FALSE(inventory.AddTranscription("b 'Q t", test::Phones()));
  EXPECT_TRUE(inventory.AddTranscription("_! 'A: x @ n", test::Phones()));
  // Only the last of the four readings is added; of the three skipped, just one leaves an unknown
  // phoneme.
  EXPECT_EQ(inventory.SkippedWords(), 3u);
  EXPECT_EQ(inventory.UnknownPhonemes(), std::set<std::string>{"Q"});
  EXPECT_EQ(inventory.Pairs().count({0xB8, 0x95}), 1u) << "glottal stop before the vowel";
}

TEST(PairInventory, TextReadsBack) {
  PairInventory inventory;
  // A code above 0x7F shows whether the text keeps phones unsigned.
  inventory.AddWord({'d', 0xD1});
  inventory.Complete();
  PairInventory again = PairInventory::Parse(inventory.Text(), "pairs.txt");
  ASSERT_EQ(again.Pairs().size(), inventory.Pairs().size());
  EXPECT_EQ(again.Pairs().at({'d', 0xD1}).count, 1u);
  // A field that is no phone code must be refused, not passed over.
  EXPECT_THROW(PairInventory::Parse("61 zz 1 1\n", "pairs.txt"), std::runtime_error);
}

PairInventory BuiltPairs() {
  std::ifstream in(GERMAN_PAIRS);
  std::stringstream text;
  text << in.rdbuf();
  return PairInventory::Parse(text.str(), GERMAN_PAIRS);
}

// Every pair of a sample of German words, their edges and their joins, is
// in the build's inventory, and has its two units (or stands among the
// few the library will not say, which fall back to a near phone).
TEST(BuiltPairs, CoverASampleOfTheWordListAndHaveUnits) {
  PairInventory built = BuiltPairs();
  std::set<std::pair<std::string, uint16_t>> units;
  // The lookup below casts its codes to char in the same way, so the keys match whether or not
  // char is signed.
  for (const HalfUnit& unit : test::Built().units) units.insert({{char(unit.left), char(unit.right)}, unit.unitClass});
  size_t checked = 0, withoutUnits = 0;
  std::set<std::string> unknown;
  for (const std::string& word : test::SampleWords(211)) {
    std::string transcription = test::Source().Transcribe(word);
    auto words = SplitTranscription(transcription);
    // Only readings of one word without a language switch are checked.
    if (HasLanguageSwitch(transcription) || words.size() != 1) continue;
    std::vector<uint8_t> codes = WordCodes(words[0], test::Phones(), unknown);
    if (codes.empty()) continue;
    // The pauses turn the word's edges into pairs too: d, a, s gives pause-d, d-a, a-s and
    // s-pause.
    codes.insert(codes.begin(), Pause);
    codes.push_back(Pause);
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
      PhonePair pair{codes[i], codes[i + 1]};
      ++checked;
      EXPECT_EQ(built.Pairs().count(pair), 1u) << word << ": " << snv::SampaOf(pair.first) << " "
                                               << snv::SampaOf(pair.second);
      std::string key{char(pair.first), char(pair.second)};
      // A pair counts as served only when both classes are there.
      if (!units.count({key, 0}) || !units.count({key, 1})) ++withoutUnits;
    }
  }
  EXPECT_TRUE(unknown.empty());
  // Keeps the share below from being judged on a handful of pairs.
  EXPECT_GT(checked, 10000u);
  std::printf("%zu pairs of sample words checked, %zu without units\n", checked, withoutUnits);
  // With 20000 pairs checked, at most 19 may lack units.
  EXPECT_LT(withoutUnits * 1000, checked) << "more than 0.1 % of the pairs have no units";
}

}  // namespace
}  // namespace german
