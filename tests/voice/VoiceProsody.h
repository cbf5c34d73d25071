#pragma once

#include <vector>

#include "engine/framework/ToneCode.h"
#include "engine/prosody/FeatureModel.h"
#include "tests/voice/BuiltVoice.h"

// The demo voice's models at work on one utterance, in the order Phon2MSeg
// runs them: the feature model, the pool's selection, the durations and
// their rescaling, the syllables, a tone program run per tone and the
// placement of the targets.

namespace german::test {

struct ToneRequest {
  int word;  // the word's unit ordinal
  snv::ToneCode code;
};

class VoiceProsody {
 public:
  VoiceProsody();

  const snv::FeatureModel& Run(const SpokenSentence& sentence, const std::vector<ToneRequest>& tones);
  // The same with the source's durations in place of the model's: every
  // phone and pause as long as the source made it.
  const snv::FeatureModel& RunAtSourceDurations(const SpokenSentence& sentence);

  snv::CMSegEnginePool& Pool() { return *pool_; }

 private:
  void Prepare(const SpokenSentence& sentence);
  void Finish(const std::vector<ToneRequest>& tones);

  snv::ModelPtr<snv::CMSegEnginePool> pool_;
  snv::ModelPtr<snv::CMSegEngineDuration> durations_;
  snv::ModelPtr<snv::CMSegEngineToBi> tones_;
  snv::FeatureModel model_;
};

// A sentence written as words of SAMPA phones with blanks between them, a
// stress mark before the stressed phone and ":" after a long one, "|"
// between words: "g 'u: t @ n | m 'O 6 g @ n". Its last word ends an
// intonation phrase; the others end nothing.
SpokenSentence Sentence(const std::string& text);

}  // namespace german::test
