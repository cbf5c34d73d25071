/*
 * Checks where SyllableStarts lets syllables begin. Codes turns blank-separated SAMPA into phoneme
 * codes, and the parameterised test writes the codes back as SAMPA with a hyphen wherever a start
 * flag is set, so one string comparison covers every boundary. That comparison also needs SampaOf
 * to give back the spelling the case was written in.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <sstream>

#include "engine/framework/Phonemes.h"
#include "tests/prosody/CaseName.h"
#include "tests/voice/BuiltVoice.h"
#include "voices/german/sound/Syllables.h"

namespace german {
namespace {

struct SyllableCase {
  const char* name;
  const char* phones;  // SAMPA, blanks between phones
  const char* split;   // the same with "-" where a syllable begins
};

std::ostream& operator<<(std::ostream& out, const SyllableCase& c) { return out << c.name; }

// Each token must be valid SAMPA for one phoneme: the conversion result is dereferenced unchecked
// and only its first code is kept.
std::vector<uint8_t> Codes(const std::string& phones) {
  std::vector<uint8_t> codes;
  std::istringstream words(phones);
  std::string phone;
  while (words >> phone) codes.push_back((*snv::SampaToCodes(phone))[0]);
  return codes;
}

class Syllabification : public ::testing::TestWithParam<SyllableCase> {};

TEST_P(Syllabification, SplitsAtTheLongestGermanOnset) {
  const SyllableCase& c = GetParam();
  const std::vector<uint8_t> codes = Codes(c.phones);
  const std::vector<bool> starts = SyllableStarts(codes, test::Features());
  std::string split;
  for (size_t i = 0; i < codes.size(); ++i) {
    // The flag of phone 0 is not looked at here. For "g u t @ n" a flag at index 2 gives "g u - t
    // @ n".
    if (i > 0) split += starts[i] ? " - " : " ";
    split += snv::SampaOf(codes[i]);
  }
  EXPECT_EQ(split, c.split);
}

// The cases include a lone consonant between vowels, clusters, a glottal stop inside a word and
// vowels in contact: "e a" splits, while "y 6" stays together.
INSTANTIATE_TEST_SUITE_P(
    GermanWords, Syllabification,
    ::testing::Values(SyllableCase{"Guten", "g u t @ n", "g u - t @ n"},
                      SyllableCase{"Strasse", "S t R a s @", "S t R a - s @"},
                      SyllableCase{"Fenster", "f E n s t 6", "f E n s - t 6"},
                      SyllableCase{"Finger", "f I N 6", "f I N - 6"},
                      SyllableCase{"Bahnhof", "b a n h o f", "b a n - h o f"},
                      SyllableCase{"Apfel", "? a (pf) @ l", "? a - (pf) @ l"},
                      SyllableCase{"Verarbeiten", "f E 6 ? a R b (ai) t @ n", "f E 6 - ? a R - b (ai) - t @ n"},
                      SyllableCase{"Schwester", "S v E s t 6", "S v E s - t 6"},
                      SyllableCase{"Kuhle", "k u l @", "k u - l @"},
                      SyllableCase{"Ampel", "? a m p @ l", "? a m - p @ l"},
                      SyllableCase{"Tuer", "t y 6", "t y 6"},
                      SyllableCase{"Theater", "t e a t 6", "t e - a - t 6"},
                      SyllableCase{"OneSyllable", "t a k", "t a k"}),
    snv::prosodytest::CaseName());

// The first phone is flagged even without a nucleus, and empty input gives no flags at all.
TEST(Syllabification, AWordWithoutAVowelIsOneSyllable) {
  const std::vector<bool> starts = SyllableStarts(Codes("p s t"), test::Features());
  EXPECT_EQ(starts, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(SyllableStarts({}, test::Features()).empty());
}

}  // namespace
}  // namespace german
