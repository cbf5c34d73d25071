/*
 * Checks the phone features parsed from text against the phone table and against what the
 * synthesis needs of them. The table's phones are looked up for presence and for the vowel bit,
 * chosen pairs are compared by distance, and faulty texts must be refused with the file name and
 * line. Apart from the parser cases, the tests read the shared feature set and phone table, so
 * they need no order among themselves.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/framework/Phonemes.h"
#include "tests/prosody/CaseName.h"
#include "tests/voice/BuiltVoice.h"
#include "tests/voice/VoiceSource.h"
#include "voices/german/sound/PhoneFeatures.h"

namespace german {
namespace {

// The result of the lookup is dereferenced unchecked and cut to its first code, so pass only a
// spelling that is exactly one phone.
uint8_t Code(const char* sampa) { return (*snv::SampaToCodes(sampa))[0]; }

TEST(PhoneFeatures, EveryPhoneOfThePhoneTableHasFeatures) {
  for (uint8_t code : test::Phones().Codes()) EXPECT_TRUE(test::Features().Has(code)) << snv::SampaOf(code);
}

// The duration model finds a syllable's nucleus by bit 18 of its class flags.
TEST(PhoneFeatures, VowelsOfEveryKindCarryTheEnginesVowelBit) {
  for (uint8_t code : test::Phones().Codes()) {
    const bool vowel = IsVowelClass(test::Phones().ClassOf(code));
    // Comparing the bit with the class for equality tests both directions: a vowel without the bit
    // fails, and so does a consonant that has it.
    EXPECT_EQ((test::Features().Flags(code) & (1u << 18)) != 0, vowel) << snv::SampaOf(code);
  }
}

struct NearCase {
  const char* name;
  const char* phone;
  const char* nearer;
  const char* farther;
};

std::ostream& operator<<(std::ostream& out, const NearCase& c) { return out << c.name; }

class PhoneNearness : public ::testing::TestWithParam<NearCase> {};

TEST_P(PhoneNearness, IsNearerToTheOneOfItsKind) {
  const NearCase& c = GetParam();
  // The comparison is strict, so two equal distances fail the case as well.
  EXPECT_LT(test::Features().Distance(Code(c.phone), Code(c.nearer)),
            test::Features().Distance(Code(c.phone), Code(c.farther)));
}

INSTANTIATE_TEST_SUITE_P(
    German, PhoneNearness,
    ::testing::Values(NearCase{"RIsNearerRThanN", "r", "R", "n"}, NearCase{"SchwaRIsNearerSchwaThanA", "6", "@", "a"},
                      NearCase{"VoicedStopNearerItsVoicelessOneThanANasal", "b", "p", "m"},
                      NearCase{"VowelNearerANasalThanAVoicelessStop", "a", "m", "p"},
                      NearCase{"KIsNearerGThanAnAffricate", "k", "g", "(ts)"},
                      NearCase{"PauseNearerTheGlottalStopThanAVowel", ".", "?", "a"}),
    snv::prosodytest::CaseName());

TEST(PhoneFeatures, TheDistanceOfAPhoneToItselfIsZeroAndSymmetric) {
  EXPECT_EQ(test::Features().Distance(Code("a"), Code("a")), 0);
  EXPECT_EQ(test::Features().Distance(Code("S"), Code("t")), test::Features().Distance(Code("t"), Code("S")));
}

TEST(PhoneFeatures, FaultsNameTheLine) {
  EXPECT_THROW(PhoneFeatures::Parse("a vowel\na vowel\n", "f.txt"), std::runtime_error);
  try {
    PhoneFeatures::Parse("# phones\na vowel\nt stop coronl\n", "f.txt");
    FAIL() << "an unknown feature is refused";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "f.txt:3: unknown feature \"coronl\"");
  }
  EXPECT_THROW(PhoneFeatures::Parse("ax vowel\n", "f.txt"), std::runtime_error) << "not one phone";
  EXPECT_THROW(PhoneFeatures::Parse("a\n", "f.txt"), std::runtime_error) << "no features";
  EXPECT_THROW(PhoneFeatures::Parse("# nothing\n", "f.txt"), std::runtime_error);
}

}  // namespace
}  // namespace german
