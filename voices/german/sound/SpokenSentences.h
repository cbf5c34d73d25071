#pragma once

#include <cstdint>
#include <vector>

#include "engine/prosody/FeatureModel.h"
#include "voices/german/acoustics/PhoneTimings.h"
#include "voices/german/sound/PhoneFeatures.h"

// The source's timed sentences as the engine's feature model sees them:
// words with their phonemes (stress, syllable starts, length marks), their
// part (function or content word) and the phrase that ends after them, and
// for every segment the model builds, the duration the source gave it.
//
// Phrasing, as the lexicon's phrasing would give it from the text: an
// intonation phrase ends where the source paused inside the sentence and at
// its end; an accent phrase (and its RP) ends after a content word that a
// function word follows. A function word is one the source did not stress;
// every content word is accented.

namespace german {

// The silence Phon2MSeg writes before the first sound after an intonation
// phrase ends: a pause there is that much shorter than the source's.
inline constexpr double IpSilenceMs = 125.0;

enum class PhraseEnd { None, Accent, Intonation };

struct SpokenPhone {
  uint8_t code = 0;
  bool isLong = false;
  int stress = 0;  // 0 none, 1 primary, 2 secondary
  double durationMs = 0;
};

struct SpokenWord {
  std::vector<SpokenPhone> phones;
  bool function = false;
  PhraseEnd end = PhraseEnd::None;
  double pauseMs = 0;  // the source's pause after the word, inside the sentence
};

struct SpokenSentence {
  int index = 0;
  std::vector<SpokenWord> words;
};

// The timings grouped into sentences and words. A phone the transcription
// did not give joins the word before it (or after it, at the start); the
// pauses before the first and after the last word are dropped.
std::vector<SpokenSentence> SpokenSentences(const std::vector<TimedPhone>& timed);

// The sentences the duration model is not trained on, to measure it.
inline bool IsHeldOut(const SpokenSentence& sentence) { return sentence.index % 5 == 4; }

// The engine's input for the sentence: one unit per word, its phoneme items
// in DATA and PCIP, PCAP, PCAccent and PCFunctional records in INFO.
std::vector<uint8_t> InputUnits(const SpokenSentence& sentence, const PhoneFeatures& features);

// A segment of the feature model with the duration the source gives it
// (0.1 ms): its phone's, or its pause's less the IP silence; 0 for a pause
// the source did not make.
struct TimedSegment {
  int segment = 0;
  uint8_t phone = 0;
  int lengthMark = 0;
  double target = 0;
};

// The segments between the sentinels of a model built from InputUnits of
// the sentence; throws std::logic_error when they do not match its words.
std::vector<TimedSegment> TimedSegments(const snv::FeatureModel& model, const SpokenSentence& sentence);

}  // namespace german
