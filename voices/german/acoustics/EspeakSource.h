#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "voices/german/acoustics/VoicedPhase.h"

// eSpeak NG as the voice's source, through its C library: German
// transcriptions, and speech from the recipe's own constant-pitch voice
// variant with, for every sample, whether it is silent, unvoiced or voiced
// (the library's output hooks) and the exact period starts of the voiced
// source (VoicedPhase). The library is one per process, so is this object.

namespace german {

struct PhonemeEvent {
  std::string name;  // eSpeak NG's phoneme name
  uint32_t sample;   // where the phoneme begins
};

struct Utterance {
  uint32_t sampleRate = 0;
  std::vector<int16_t> samples;
  std::vector<SampleSource> sources;   // one per sample
  std::vector<uint32_t> periodStarts;  // ascending sample indexes
  std::vector<PhonemeEvent> phonemes;
  double periodSamples = 0;            // the constant pitch period
};

struct SourceVoice {
  uint32_t f0Hz = 190;  // the constant pitch of the recordings
  int rate = 150;       // words per minute of the recordings
};

class EspeakSource {
 public:
  // systemData: the library's installed data folder; privateData: a folder
  // of the build tree that becomes the library's data path, holding links
  // to the installed data and the recipe's voice variant. Throws
  // std::runtime_error when the library does not start.
  EspeakSource(const std::string& systemData, const std::string& privateData, const SourceVoice& voice);
  ~EspeakSource();
  EspeakSource(const EspeakSource&) = delete;
  EspeakSource& operator=(const EspeakSource&) = delete;

  // The transcription of a text in eSpeak NG's phoneme names: names
  // separated by a blank, words by two, clauses joined as words.
  std::string Transcribe(std::string_view text);

  // Speaks a text, or phoneme input when it is written "[[...]]".
  Utterance Speak(std::string_view text);

  uint32_t SampleRate() const { return sampleRate_; }
  const SourceVoice& Voice() const { return voice_; }

  // The text of the voice variant: equal pitch bounds, no flutter, echo or
  // breath, so that F0 is exactly constant and every sample clean.
  static std::string VariantText(const SourceVoice& voice);
  static constexpr const char* VariantName = "sonvel-varena";

 private:
  SourceVoice voice_;
  uint32_t sampleRate_ = 0;
};

// Lays out the private data folder: links to every entry of the installed
// data but "voices", and voices/!v/ with the variant file.
void PreparePrivateData(const std::string& systemData, const std::string& privateData, const SourceVoice& voice);

}  // namespace german
