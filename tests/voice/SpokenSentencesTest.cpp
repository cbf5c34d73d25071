#include <gtest/gtest.h>

#include <sstream>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/FeatureModel.h"
#include "tests/voice/BuiltVoice.h"
#include "tests/voice/VoiceSource.h"
#include "voices/german/sound/SpokenSentences.h"

namespace german {
namespace {

// Timed phones of one sentence, written "word:phone" (a stress mark before
// the phone, ":" after it for length) with every phone 50 ms, or "." for a
// pause of 200 ms.
std::vector<TimedPhone> Timed(const std::string& text) {
  std::vector<TimedPhone> timed;
  std::istringstream words(text);
  std::string token;
  while (words >> token) {
    TimedPhone phone;
    if (token == ".") {
      phone.code = snv::PhonemePause;
      phone.phoneClass = PhoneClass::Pause;
      phone.durationMs = 200;
      timed.push_back(phone);
      continue;
    }
    const size_t colon = token.find(':');
    phone.word = std::stoi(token.substr(0, colon));
    std::string sampa = token.substr(colon + 1);
    if (sampa[0] == '\'') {
      phone.stress = 1;
      sampa.erase(0, 1);
    }
    if (sampa.size() > 1 && sampa.back() == ':') {
      phone.isLong = true;
      sampa.pop_back();
    }
    phone.code = (*snv::SampaToCodes(sampa))[0];
    phone.phoneClass = test::Phones().ClassOf(phone.code);
    phone.durationMs = 50;
    timed.push_back(phone);
  }
  return timed;
}

// "Das Haus, ist rot."
const char* const HouseIsRed = ". 0:d 0:a 0:s 1:h 1:'(au) 1:s . 2:? 2:I 2:s 2:t 3:R 3:'o: 3:t .";

TEST(SpokenSentences, PausesEndIntonationPhrasesAndUnstressedWordsAreFunctionWords) {
  const std::vector<SpokenSentence> sentences = SpokenSentences(Timed(HouseIsRed));
  ASSERT_EQ(sentences.size(), 1u);
  const std::vector<SpokenWord>& words = sentences[0].words;
  ASSERT_EQ(words.size(), 4u);
  EXPECT_TRUE(words[0].function);
  EXPECT_FALSE(words[1].function);
  EXPECT_TRUE(words[2].function);
  EXPECT_EQ(words[0].end, PhraseEnd::None);
  EXPECT_EQ(words[1].end, PhraseEnd::Intonation);
  EXPECT_DOUBLE_EQ(words[1].pauseMs, 200);
  EXPECT_EQ(words[2].end, PhraseEnd::None);
  EXPECT_EQ(words[3].end, PhraseEnd::Intonation) << "the sentence's end";
  EXPECT_DOUBLE_EQ(words[3].pauseMs, 0) << "the pause after the last word is no pause inside the sentence";
  EXPECT_TRUE(words[3].phones[1].isLong);
}

TEST(SpokenSentences, AContentWordBeforeAFunctionWordEndsAnAccentPhrase) {
  // "Zug fährt nach Hamburg"
  const auto sentences =
      SpokenSentences(Timed("0:(ts) 0:'u: 0:k 1:f 1:'E: 1:6 1:t 2:n 2:a 2:x 3:'h 3:a 3:m 3:b 3:(ur) 3:k"));
  const std::vector<SpokenWord>& words = sentences.at(0).words;
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0].end, PhraseEnd::None) << "a content word before a content word";
  EXPECT_EQ(words[1].end, PhraseEnd::Accent);
  EXPECT_EQ(words[2].end, PhraseEnd::None) << "a function word";
}

TEST(SpokenSentences, APhoneTheTranscriptionLacksJoinsTheWordBeforeIt) {
  std::vector<TimedPhone> timed = Timed("0:d 0:a 0:s 1:h 1:'(au) 1:s");
  timed[2].word = -1;
  timed[0].word = -1;
  const auto sentences = SpokenSentences(timed);
  ASSERT_EQ(sentences.at(0).words.size(), 2u);
  EXPECT_EQ(sentences[0].words[0].phones.size(), 3u) << "the first phone joins the word after it";
}

// Every segment of the engine's feature model finds its duration: phones
// their own, the pause of an intonation phrase the source's less the
// silence Phon2MSeg writes there, the pause of an accent phrase none.
TEST(SpokenSentences, EverySegmentOfTheFeatureModelGetsItsSourceDuration) {
  // "Das Haus, fährt nach Hamburg": an IP end with a pause, an AP end without.
  std::string text = ". 0:d 0:a 0:s 1:h 1:'(au) 1:s . 2:f 2:'E: 2:6 2:t 3:n 3:a 3:x 4:'h 4:a 4:m 4:b 4:(ur) 4:k .";
  const SpokenSentence sentence = SpokenSentences(Timed(text)).at(0);
  const std::vector<uint8_t> units = InputUnits(sentence, test::Features());
  snv::FeatureModel model;
  model.Build(units.data(), static_cast<uint32_t>(units.size()), nullptr);
  const std::vector<TimedSegment> segments = TimedSegments(model, sentence);
  ASSERT_EQ(segments.size(), 3u + 3u + 1u + 4u + 1u + 3u + 6u);
  EXPECT_EQ(segments[6].phone, snv::PhonemePause);
  EXPECT_DOUBLE_EQ(segments[6].target, 10 * (200 - IpSilenceMs));
  EXPECT_EQ(segments[11].phone, snv::PhonemePause);
  EXPECT_DOUBLE_EQ(segments[11].target, 0);
  EXPECT_DOUBLE_EQ(segments[0].target, 500);
  EXPECT_EQ(segments[8].lengthMark, 1) << "the long vowel of fährt";
  EXPECT_TRUE(model.Segment(segments[0].segment).Has(snv::feature::WordFunc));
  EXPECT_EQ(model.Segment(segments[4].segment).Get(snv::feature::SylStress), 1);
}

}  // namespace
}  // namespace german
