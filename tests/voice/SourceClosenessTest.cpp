#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/voice/BuiltVoice.h"
#include "tests/voice/SourceSpeech.h"
#include "tests/voice/UnitSpeech.h"
#include "tests/voice/VoiceProsody.h"
#include "tests/voice/VoiceSource.h"

namespace german {
namespace {

// Every phone replaced by the next phone of its class: the same rhythm,
// wrong sounds.
SpokenSentence WithWrongPhones(SpokenSentence sentence) {
  std::map<PhoneClass, std::vector<uint8_t>> byClass;
  for (uint8_t code : test::Phones().Codes()) byClass[test::Phones().ClassOf(code)].push_back(code);
  for (SpokenWord& word : sentence.words)
    for (SpokenPhone& phone : word.phones) {
      const std::vector<uint8_t>& same = byClass[test::Phones().ClassOf(phone.code)];
      auto it = std::find(same.begin(), same.end(), phone.code);
      phone.code = same[(static_cast<size_t>(it - same.begin()) + 1) % same.size()];
    }
  return sentence;
}

// Every tenth sentence of the test text, said by the source and by the
// voice with the same phones, the same durations and the source's pitch,
// compared by mel-cepstral distortion after dynamic time warping. The
// threshold comes from two references measured on the same sentences: the
// source against itself at another speech rate (the right sounds; the
// measure's floor) and the voice saying every phone as the next phone of
// its class (wrong sounds). The voice must stay within the first third of
// the way from the floor to wrong sounds.
TEST(SourceCloseness, TheVoiceSaysTheSourcesSounds) {
  test::VoiceProsody prosody;
  double voice = 0, floor = 0, wrong = 0, worst = 0;
  int sentences = 0;
  for (size_t i = 0; i < test::TestSentences().size(); i += 10) {
    const std::optional<test::SourceSentence> said = test::SayWithSource(test::TestSentences()[i]);
    const std::optional<test::SourceSentence> slower = test::SayWithSource(test::TestSentences()[i], 130);
    if (!said || !slower) continue;
    const test::Signal ours =
        test::RenderEntries(prosody.Pool(), prosody.RunAtSourceDurations(said->sentence), 1900).signal;
    const test::Signal mismatched =
        test::RenderEntries(prosody.Pool(), prosody.RunAtSourceDurations(WithWrongPhones(said->sentence)), 1900).signal;
    const double distortion = test::MelCepstralDistortion(said->speech, ours);
    voice += distortion;
    worst = std::max(worst, distortion);
    floor += test::MelCepstralDistortion(said->speech, slower->speech);
    wrong += test::MelCepstralDistortion(said->speech, mismatched);
    ++sentences;
  }
  ASSERT_GE(sentences, 15);
  voice /= sentences;
  floor /= sentences;
  wrong /= sentences;
  const double threshold = floor + (wrong - floor) / 3;
  std::printf("mel-cepstral distortion over %d sentences: the voice %.1f dB (worst %.1f dB); the source at another "
              "rate %.1f dB, wrong phones %.1f dB; threshold %.1f dB\n",
              sentences, voice, worst, floor, wrong, threshold);
  EXPECT_LT(voice, threshold);
  EXPECT_LT(worst, floor + (wrong - floor) / 2) << "every sentence nearer the right sounds than the wrong ones";
}

}  // namespace
}  // namespace german
