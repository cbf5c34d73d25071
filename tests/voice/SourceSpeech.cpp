/*
 * Speaks a text with the shared eSpeak source and returns the audio together with the phone
 * timings behind it. The utterance is segmented into phones, these are matched with the
 * transcription to get the timed sentence, and the samples are cut to the span of the phones that
 * are not pauses. The test sentences come from a text file read once.
 */
#include "tests/voice/SourceSpeech.h"

#include <fstream>
#include <stdexcept>

#include "tests/voice/VoiceSource.h"
#include "voices/german/acoustics/PhoneTimings.h"
#include "voices/german/acoustics/Segmentation.h"

namespace german::test {

std::optional<SourceSentence> SayWithSource(const std::string& text, int wordsPerMinute) {
  EspeakSource& source = Source();
  if (HasLanguageSwitch(source.Transcribe(text))) return std::nullopt;
  // Set on each call, since the source is shared and an earlier call may have asked for another
  // rate.
  source.SetRate(wordsPerMinute);
  const Utterance utterance = source.Speak(text);
  const std::vector<SegmentedPhone> phones = Segment(utterance, Phones());
  const std::vector<TimedPhone> timed =
      TimePhones(0, phones, SplitTranscription(source.Transcribe(text)), Phones(), utterance.sampleRate);
  SourceSentence said;
  said.text = text;
  said.sentence = SpokenSentences(timed).at(0);
  // The value phones.size() means that no sounding phone was found yet. Pauses between the first
  // and last sounding phone stay in the speech.
  size_t first = phones.size(), last = 0;
  for (size_t i = 0; i < phones.size(); ++i) {
    if (phones[i].phoneClass == PhoneClass::Pause) continue;
    first = std::min(first, i);
    last = i;
  }
  if (first == phones.size()) throw std::runtime_error("the source said nothing for \"" + text + "\"");
  said.speech.rate = utterance.sampleRate;
  said.speech.samples.assign(utterance.samples.begin() + phones[first].start,
                             utterance.samples.begin() + phones[last].end);
  return said;
}

const std::vector<std::string>& TestSentences() {
  // Loaded on the first call and kept, so references to it stay valid for later callers.
  static const std::vector<std::string> sentences = [] {
    std::ifstream in(GERMAN_TEST_TEXT);
    if (!in) throw std::runtime_error(std::string(GERMAN_TEST_TEXT) + ": cannot open");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
  }();
  return sentences;
}

}  // namespace german::test
