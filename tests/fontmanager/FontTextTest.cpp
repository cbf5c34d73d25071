/*
 * Checks three lookups on text: 8-bit font text turned into UTF-8, UTF-8 text cut after a number
 * of characters, and voice names matched byte for byte against the known ones.
 */
#include <gtest/gtest.h>

#include "fontmanager/core/FontText.h"
#include "fontmanager/core/KnownVoices.h"

namespace fontmanager {
namespace {

TEST(FontText, Windows1252BecomesUtf8) {
  // The literals are split because a hex escape takes in the hex digits after it: \xDF directly
  // followed by e would be read as one number.
  EXPECT_EQ(Utf8FromFontText("Gr\xF6\xDF"
                             "e \x80 \x84"
                             "Anf\x93"),
            "Gr\xC3\xB6\xC3\x9F"
            "e \xE2\x82\xAC \xE2\x80\x9E"
            "Anf\xE2\x80\x9C");
  EXPECT_EQ(Utf8FromFontText(""), "");
}

TEST(FontText, FirstCharactersCountsCharactersNotBytes) {
  // Three characters here are 2 + 2 + 3 = 7 bytes.
  EXPECT_EQ(FirstCharacters("\xC3\xA4\xC3\xB6\xE2\x82\xAC"
                            "ab",
                            3),
            "\xC3\xA4\xC3\xB6\xE2\x82\xAC");
  EXPECT_EQ(FirstCharacters("abc", 5), "abc");
  EXPECT_EQ(FirstCharacters("abc", 0), "");
}

TEST(KnownVoices, EighteenNamesMatchedExactly) {
  EXPECT_EQ(KnownVoiceNames.size(), 18u);
  for (std::string_view name : KnownVoiceNames) EXPECT_TRUE(IsKnownVoiceName(name)) << name;
  EXPECT_TRUE(IsKnownVoiceName("Minevra als Mitlesehilfe (de)"));
  EXPECT_FALSE(IsKnownVoiceName("varena (de)"));
  EXPECT_FALSE(IsKnownVoiceName("Varena"));
  EXPECT_FALSE(IsKnownVoiceName("Varena (de) "));
  EXPECT_FALSE(IsKnownVoiceName(""));
}

}  // namespace
}  // namespace fontmanager
