/*
 * Checks how phoneme names of eSpeak are mapped to SAMPA text, engine code, length and class, and
 * how faulty tables are refused. One group of tests looks up single entries and the representative
 * of a code in the shared table; another parses small bad texts and compares the whole message.
 * The rest split transcriptions into words and phones, then run a sample of the word list through
 * the source to see that the table has an entry for each phoneme met.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/framework/Phonemes.h"
#include "tests/voice/VoiceSource.h"
#include "voices/german/phones/PhoneTable.h"

namespace german {
namespace {

// The field espeak is the key of the lookup, and the fields after it are what the found entry must
// hold.
struct MappingCase {
  const char* name;
  const char* espeak;
  const char* sampa;
  uint8_t code;
  bool isLong;
  PhoneClass phoneClass;
};

std::ostream& operator<<(std::ostream& out, const MappingCase& c) { return out << c.name; }

class PhoneMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PhoneMapping, MapsToTheEngineCode) {
  const MappingCase& c = GetParam();
  const PhoneEntry* entry = test::Phones().Find(c.espeak);
  // An assertion rather than an expectation, because the lines below dereference the entry and a
  // missing one must end the test here.
  ASSERT_NE(entry, nullptr) << c.espeak;
  EXPECT_EQ(entry->sampa, c.sampa);
  EXPECT_EQ(entry->code, c.code);
  EXPECT_EQ(entry->isLong, c.isLong);
  EXPECT_EQ(entry->phoneClass, c.phoneClass);
}

// Length is kept apart from the code: "e:" has the code 0x65 and isLong set, and the colon appears
// in the SAMPA text alone. Phonemes that make no sound of their own map to "-" with code 0 and
// class None.
INSTANTIATE_TEST_SUITE_P(
    GermanPhones, PhoneMapping,
    ::testing::Values(MappingCase{"ShortA", "a", "a", 0x61, false, PhoneClass::Vowel},
                      MappingCase{"LongBackA", "A:", "A:", 0x95, true, PhoneClass::Vowel},
                      MappingCase{"LongE", "e:", "e:", 0x65, true, PhoneClass::Vowel},
                      MappingCase{"UnstressedEIsOpenE", "E2", "E", 0x97, false, PhoneClass::Vowel},
                      MappingCase{"LongORoundedIs2", "Y:", "2:", 0x9A, true, PhoneClass::Vowel},
                      MappingCase{"OpenRoundedIs9", "W", "9", 0x9E, false, PhoneClass::Vowel},
                      MappingCase{"ShortUmlautUIsY", "y", "Y", 0x9B, false, PhoneClass::Vowel},
                      MappingCase{"VocalicRIs6", "3", "6", 0x85, false, PhoneClass::Schwa},
                      MappingCase{"Schwa", "@", "@", 0x86, false, PhoneClass::Schwa},
                      MappingCase{"DiphthongAi", "aI", "(ai)", 0xD1, false, PhoneClass::Diphthong},
                      MappingCase{"DiphthongOy", "OY", "(oy)", 0xDB, false, PhoneClass::Diphthong},
                      MappingCase{"NasalA", "A~", "a~", 0x80, false, PhoneClass::NasalVowel},
                      MappingCase{"Ich", "C", "C", 0xB1, false, PhoneClass::Fricative},
                      MappingCase{"ConsonantalR", "R", "R", 0x8A, false, PhoneClass::Liquid},
                      MappingCase{"Eng", "N", "N", 0xBA, false, PhoneClass::Nasal},
                      MappingCase{"AffricatePf", "pF", "(pf)", 0xCD, false, PhoneClass::Affricate},
                      MappingCase{"AffricateTs", "ts", "(ts)", 0xCE, false, PhoneClass::Affricate},
                      MappingCase{"GlottalStop", "_!", "?", 0xB8, false, PhoneClass::Glottal},
                      MappingCase{"Pause", "_:", ".", 0x7F, false, PhoneClass::Pause},
                      MappingCase{"SilentJoint", "_|", "-", 0x00, false, PhoneClass::None},
                      MappingCase{"InsertedGlide", ";", "-", 0x00, false, PhoneClass::None}),
    [](const ::testing::TestParamInfo<MappingCase>& param) { return std::string(param.param.name); });

TEST(PhoneTable, EveryEntrySpellsItsCodeBack) {
  for (const PhoneEntry& entry : test::Phones().Entries()) {
    // Entries of class None share the text "-" and code 0, which stands for no phone, so there is
    // nothing to spell back.
    if (entry.phoneClass == PhoneClass::None) continue;
    // The code carries no length, so the colon is added from the flag. For 0x95 with isLong set,
    // the spelling "A" becomes "A:" and must equal the entry's text.
    std::string spelt = snv::SampaOf(entry.code);
    if (entry.isLong) spelt += ":";
    EXPECT_EQ(spelt, entry.sampa) << entry.espeak;
  }
}

TEST(PhoneTable, UnitsOfASharedCodeComeFromTheFirstListed) {
  const PhoneTable& phones = test::Phones();
  // A code without an entry gives a null pointer, turned into "(none)" here so that each case can
  // be compared as a string.
  auto representative = [&](uint8_t code) -> std::string {
    const PhoneEntry* entry = phones.Representative(code);
    return entry ? entry->espeak : "(none)";
  };
  // Several entries may share one code, and their order in the table decides: the long "i:" stands
  // for the code of 'i'. Reordering the table would change these answers.
  EXPECT_EQ(representative('i'), "i:");
  EXPECT_EQ(representative(0x97), "E") << "E, not E2 or E:";
  EXPECT_EQ(representative(0x95), "A:");
  EXPECT_EQ(representative(0x86), "@");
  EXPECT_EQ(representative(snv::PhonemePause), "_");
  EXPECT_EQ(representative(0x01), "(none)");
}

struct FaultCase {
  const char* name;
  const char* text;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

class PhoneTableFault : public ::testing::TestWithParam<FaultCase> {};

// The full text is compared, so rewording a message of the parser means changing the case here
// too.
TEST_P(PhoneTableFault, NamesTheLine) {
  try {
    PhoneTable::Parse(GetParam().text, "t.phones");
    // Reached only when the parser accepts the faulty text without throwing.
    FAIL() << "accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PhoneTableFault,
    ::testing::Values(FaultCase{"UnknownClass", "a a vowel\nb b plosive\n", "t.phones:2: unknown class \"plosive\""},
                      FaultCase{"TwoPhonesForOne", "ai ai diphthong\n",
                                "t.phones:1: \"ai\" is not one phone of the code table"},
                      FaultCase{"NotInTheCodeTable", "q q stop\n", "t.phones:1: \"q\" is not one phone of the code table"},
                      FaultCase{"ListedTwice", "a a vowel\n# again\na a: vowel\n", "t.phones:3: \"a\" is listed twice"},
                      FaultCase{"NoneWithAPhone", "; j none\n",
                                "t.phones:1: a phoneme of class none has \"-\" as its SAMPA text"},
                      FaultCase{"MissingClass", "a a\n", "t.phones:1: want: name, SAMPA, class"},
                      FaultCase{"Empty", "# nothing\n", "t.phones: the phone table is empty"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST(Transcriptions, SplitIntoWordsNamesAndStress) {
  // Two spaces part words and one space parts phones. The mark ' before a phone gives stress 1 and
  // the mark , gives stress 2, and neither stays in the name: "'u:" becomes "u:" with stress 1.
  std::vector<TranscribedWord> words = SplitTranscription("g 'u: t @ n  t ,A: k");
  ASSERT_EQ(words.size(), 2u);
  ASSERT_EQ(words[0].size(), 5u);
  EXPECT_EQ(words[0][1].espeak, "u:");
  EXPECT_EQ(words[0][1].stress, 1);
  EXPECT_EQ(words[1][1].espeak, "A:");
  EXPECT_EQ(words[1][1].stress, 2);
  EXPECT_TRUE(HasLanguageSwitch("(en) 'e@ b a g (de)"));
}

// The library's German readings of a sample of the word list use only
// phonemes of the table.
TEST(PhoneTable, CoversTheGermanReadingsOfTheWordList) {
  std::set<std::string> missing;
  size_t words = 0;
  for (const std::string& word : test::SampleWords(97)) {
    std::string transcription = test::Source().Transcribe(word);
    // A reading that switches language may hold phonemes of the other language, which the German
    // table need not cover.
    if (HasLanguageSwitch(transcription)) continue;
    ++words;
    for (const TranscribedWord& w : SplitTranscription(transcription))
      for (const TranscribedPhone& phone : w)
        if (!test::Phones().Find(phone.espeak)) missing.insert(phone.espeak);
  }
  // Guards against an empty pass: with few or no words read, nothing could be missing.
  EXPECT_GT(words, 3000u);
  // The message is built only when the expectation fails, so begin() is dereferenced only when the
  // set has an element.
  EXPECT_TRUE(missing.empty()) << "first missing: " << *missing.begin();
}

}  // namespace
}  // namespace german
