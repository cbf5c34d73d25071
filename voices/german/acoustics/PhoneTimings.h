#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voices/german/acoustics/Segmentation.h"

// The source's phone timings over a corpus of sentences, for training the
// duration model: each sentence is spoken by the library, cut into phones
// by the same rules as the units, and matched with its transcription for
// the words and stress marks.

namespace german {

struct TimedPhone {
  int sentence = 0;
  uint8_t code = 0;
  PhoneClass phoneClass = PhoneClass::None;
  int word = -1;     // index of the word in the sentence; -1 for a pause
  int stress = 0;    // the stress mark eSpeak wrote before the phone
  double startMs = 0;
  double durationMs = 0;
};

// Matches the segmented phones with the transcription's (an alignment by
// phone code); phones the transcription lacks keep word -1.
std::vector<TimedPhone> TimePhones(int sentence, const std::vector<SegmentedPhone>& segmented,
                                   const std::vector<TranscribedWord>& words, const PhoneTable& phones,
                                   uint32_t sampleRate);

// Tab-separated lines with a header line.
std::string TimingsText(const std::vector<TimedPhone>& timed);

}  // namespace german
