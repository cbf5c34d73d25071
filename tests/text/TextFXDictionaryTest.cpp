/*
 * Checks the word list that maps a spelling to a transcription and a part of speech. Entries go in
 * through Add in any order and are sorted by the first search. Find looks up a whole word and
 * Match the longest entry at the start of a text; both ignore the case of ASCII letters and return
 * an index for At, or -1. That index is a place in the sorted order, so the search has to come
 * before At.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/text/ExceptionDictionary.h"

namespace snv {
namespace {

// Match takes this test from its caller; "." is left out, which is what makes "z.Bx" fail below.
bool WordEnd(uint8_t c) { return c == ' ' || c == ','; }

TEST(ExceptionDictionary, SortsItselfBeforeTheFirstSearch) {
  ExceptionDictionary d;
  for (const char* word : {"zwei", "Eins", "drei", "ACHT", "acht2"}) ASSERT_EQ(d.Add(word, "x", "NN"), 1);
  EXPECT_FALSE(d.Sorted());
  // Eins was added second but sorts fourth, after ACHT, acht2 and drei, hence index 3.
  EXPECT_EQ(d.Find("EINS", 4), 3);
  EXPECT_TRUE(d.Sorted());
  std::vector<std::string> order;
  for (size_t i = 0; i < d.Count(); ++i) order.emplace_back(d.At(i).word);
  EXPECT_EQ(order, (std::vector<std::string>{"ACHT", "acht2", "drei", "Eins", "zwei"}));
  // Index 5 is one past the last entry and gives an empty entry.
  EXPECT_TRUE(d.At(5).word.empty());
}

TEST(ExceptionDictionary, KeepsTheFieldsOfAnEntry) {
  ExceptionDictionary d;
  ASSERT_EQ(d.Add("Haus", "h'aUs", "NN", 0x1234), 1);
  ASSERT_EQ(d.Add("ok", "oU'keI", ""), 1);
  ASSERT_EQ(d.Add("vier", "fi:6", "ABCD"), 1);
  ExceptionDictionary::Entry haus = d.At(static_cast<size_t>(d.Find("haus", 4)));
  EXPECT_EQ(haus.word, "Haus");
  EXPECT_EQ(haus.transcription, "h'aUs");
  EXPECT_EQ(haus.partOfSpeech, "NN");
  EXPECT_EQ(haus.parserField, 0x1234);
  EXPECT_EQ(d.At(static_cast<size_t>(d.Find("ok", 2))).partOfSpeech, "");
  EXPECT_EQ(d.At(static_cast<size_t>(d.Find("vier", 4))).partOfSpeech, "ABCD");
}

TEST(ExceptionDictionary, RefusesEntriesItCannotStore) {
  struct Case {
    const char* what;
    std::string word, sampa, pos;
  };
  // Each case breaks one limit: words and transcriptions hold 1 to 255 and up to 255 bytes without
  // NUL, a part of speech up to four.
  const Case cases[] = {
      {"empty word", "", "x", "NN"},
      {"word of 256 bytes", std::string(256, 'a'), "x", "NN"},
      {"transcription of 256 bytes", "a", std::string(256, 'x'), "NN"},
      {"NUL in the word", std::string("a\0b", 3), "x", "NN"},
      {"NUL in the transcription", "a", std::string("x\0y", 3), "NN"},
      {"part of speech of five", "a", "x", "NOUNS"},
  };
  ExceptionDictionary d;
  for (const Case& c : cases) {
    // Reset so that the status of the case before can't satisfy the check.
    lastStatus = StatusOk;
    EXPECT_EQ(d.Add(c.word, c.sampa, c.pos), 0) << c.what;
    EXPECT_EQ(lastStatus, StatusBadArgument) << c.what;
  }
  EXPECT_EQ(d.Count(), 0u);
  EXPECT_EQ(d.Add(std::string(255, 'a'), std::string(255, 'x'), "ABCD"), 1);
}

TEST(ExceptionDictionary, MatchesWordsAtTheStartOfATextUpToAWordEnd) {
  ExceptionDictionary d;
  for (const char* word : {"Haus", "Hausboot", "z", "z.B.", "Ärger"}) ASSERT_EQ(d.Add(word, "x", ""), 1);
  struct Case {
    std::string text;
    std::string matched;  // empty: no match
  };
  // "Hausbau" fails because "b" follows Haus. "z.Bx" fails twice: z is followed by ".", and "z.B."
  // doesn't fit. Ä and ä count as different letters.
  const Case cases[] = {
      {"Haus", "Haus"},           {"haus steht", "Haus"},   {"HAUS,", "Haus"},
      {"Hausboot fährt", "Hausboot"}, {"Hausbau", ""},      {"Hau", ""},
      {"z.B. der", "z.B."},       {"z, der", "z"},          {"z.Bx", ""},
      {"Ärger", "Ärger"},         {"äRGER", ""},            {"", ""},
  };
  for (const Case& c : cases) {
    long index = d.Match(c.text.data(), c.text.size(), WordEnd);
    std::string matched = index >= 0 ? std::string(d.At(static_cast<size_t>(index)).word) : "";
    EXPECT_EQ(matched, c.matched) << c.text;
  }
}

TEST(ExceptionDictionary, AnEmptyDictionaryMatchesNothing) {
  ExceptionDictionary d;
  EXPECT_EQ(d.Match("Haus", 4, WordEnd), -1);
  EXPECT_EQ(d.Find("Haus", 4), -1);
}

}  // namespace
}  // namespace snv
