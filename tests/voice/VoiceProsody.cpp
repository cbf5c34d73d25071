/*
 * Takes a sentence through the voice's models to a finished feature model. Both public runs share
 * Prepare and Finish and differ only in who fills in the durations between them. They work on the
 * one model_ and return a reference to it, so a later run on the same object overwrites an earlier
 * result.
 */
#include "tests/voice/VoiceProsody.h"

#include <cmath>
#include <sstream>

#include "engine/framework/Phonemes.h"

namespace german::test {

VoiceProsody::VoiceProsody() : pool_(LoadPool()), durations_(LoadDurations()), tones_(LoadTones()) {}

void VoiceProsody::Prepare(const SpokenSentence& sentence) {
  const std::vector<uint8_t> units = InputUnits(sentence, Features());
  model_.Build(units.data(), static_cast<uint32_t>(units.size()), durations_.get());
  pool_->Run(model_.Units());
  model_.MarkSentinels();
}

// Needs the segment durations in place, as the entries are rescaled to them first. A tone whose
// preparation fails is passed over, and the closing step runs once, even without tones.
void VoiceProsody::Finish(const std::vector<ToneRequest>& tones) {
  model_.RescaleEntryDurations();
  model_.BuildSyllableTable();
  for (const ToneRequest& tone : tones)
    if (model_.PrepareToneRun(tone.word, tone.code)) tones_->Run(model_.Tones());
  tones_->Finish(model_.Tones());
}

const snv::FeatureModel& VoiceProsody::Run(const SpokenSentence& sentence, const std::vector<ToneRequest>& tones) {
  Prepare(sentence);
  durations_->Run(model_.Durations());
  Finish(tones);
  return model_;
}

const snv::FeatureModel& VoiceProsody::RunAtSourceDurations(const SpokenSentence& sentence) {
  Prepare(sentence);
  for (const TimedSegment& timed : TimedSegments(model_, sentence)) {
    // A pause whole: no IP silence is written here.
    const SpokenWord& word = sentence.words[static_cast<size_t>(model_.Segment(timed.segment).UnitIndex())];
    // Durations are in 0.1 ms, so a pause of 200 ms becomes 2000.
    const double duration = timed.phone == snv::PhonemePause ? 10 * word.pauseMs : timed.target;
    model_.Durations().SetDuration(timed.segment, static_cast<uint16_t>(std::lround(duration)));
  }
  Finish({});
  return model_;
}

// Each mark is stripped before the phone is looked up: "'u:" sets stress, then length, and leaves
// "u". Empty text still gives one word, without phones.
SpokenSentence Sentence(const std::string& text) {
  SpokenSentence sentence;
  sentence.words.emplace_back();
  std::istringstream tokens(text);
  std::string token;
  while (tokens >> token) {
    if (token == "|") {
      sentence.words.emplace_back();
      continue;
    }
    SpokenPhone phone;
    if (token[0] == '\'') {
      phone.stress = 1;
      token.erase(0, 1);
    }
    if (token.size() > 1 && token.back() == ':') {
      phone.isLong = true;
      token.pop_back();
    }
    phone.code = (*snv::SampaToCodes(token))[0];
    sentence.words.back().phones.push_back(phone);
  }
  // A word counts as a function word unless one of its phones carries stress 1.
  for (SpokenWord& word : sentence.words) {
    word.function = true;
    for (const SpokenPhone& phone : word.phones)
      if (phone.stress == 1) word.function = false;
  }
  sentence.words.back().end = PhraseEnd::Intonation;
  return sentence;
}

}  // namespace german::test
