#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/voice/SpeechMeasures.h"
#include "voices/german/sound/SpokenSentences.h"

// German sentences as the source says them: eSpeak NG's speech in the
// recipe's constant-pitch voice, at the rate the duration model learned,
// from the first phone's start to the last phone's end, and the sentence
// with its phones timed as the source timed them.

namespace german::test {

inline constexpr int SourceRate = 170;  // words per minute, as the timings

struct SourceSentence {
  std::string text;
  Signal speech;
  SpokenSentence sentence;
};

// None when the source reads a word of it in another language.
std::optional<SourceSentence> SayWithSource(const std::string& text, int wordsPerMinute = SourceRate);

// The sentences of tests/voice/texts/german-200.txt.
const std::vector<std::string>& TestSentences();

}  // namespace german::test
