#include "tests/voice/VoiceProsody.h"

#include <sstream>

#include "engine/framework/Phonemes.h"

namespace german::test {

VoiceProsody::VoiceProsody() : pool_(LoadPool()), durations_(LoadDurations()), tones_(LoadTones()) {}

const snv::FeatureModel& VoiceProsody::Run(const SpokenSentence& sentence, const std::vector<ToneRequest>& tones) {
  const std::vector<uint8_t> units = InputUnits(sentence, Features());
  model_.Build(units.data(), static_cast<uint32_t>(units.size()), durations_.get());
  pool_->Run(model_.Units());
  model_.MarkSentinels();
  durations_->Run(model_.Durations());
  model_.RescaleEntryDurations();
  model_.BuildSyllableTable();
  for (const ToneRequest& tone : tones)
    if (model_.PrepareToneRun(tone.word, tone.code)) tones_->Run(model_.Tones());
  tones_->Finish(model_.Tones());
  return model_;
}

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
  for (SpokenWord& word : sentence.words) {
    word.function = true;
    for (const SpokenPhone& phone : word.phones)
      if (phone.stress == 1) word.function = false;
  }
  sentence.words.back().end = PhraseEnd::Intonation;
  return sentence;
}

}  // namespace german::test
