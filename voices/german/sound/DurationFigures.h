#pragma once

#include <string>
#include <vector>

#include "engine/prosody/DurationModel.h"
#include "voices/german/sound/PhoneFeatures.h"
#include "voices/german/sound/SpokenSentences.h"

// How near a duration model comes to the source's timings: each sentence is
// built into the engine's feature model and timed by the model as Phon2MSeg
// times it, and every phone and pause is compared with the source's.

namespace german {

struct DurationFigures {
  size_t phones = 0;
  double phoneRmseMs = 0;
  double phoneMeanErrorMs = 0;  // mean absolute error
  double correlation = 0;       // of predicted and source phone durations
  size_t pauses = 0;
  double pauseRmseMs = 0;
  double spokenMs = 0;          // the sentences' length by the model
  double sourceMs = 0;          // and by the source

  std::string Text() const;
};

DurationFigures MeasureDurations(snv::CMSegDuration& model, const std::vector<SpokenSentence>& sentences,
                                 const PhoneFeatures& features);

}  // namespace german
