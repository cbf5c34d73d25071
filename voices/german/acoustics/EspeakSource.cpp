/*
 * Drives the eSpeak NG library and turns its callbacks into Utterance records. The constructor
 * builds a private data folder, starts the library on it and installs the callbacks. During Speak
 * the output hooks append one source label per sample, while the synthesis callback appends the
 * samples and phoneme events, all through one file-wide pointer. Speak then checks that labels and
 * samples agree and derives the period starts from the labels. Because that pointer and the
 * library's state are shared by the process, calls must not overlap.
 */
#include "voices/german/acoustics/EspeakSource.h"

#include <espeak-ng/espeak_ng.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace german {

namespace fs = std::filesystem;

namespace {

// The library's callbacks carry no context of ours: the utterance being
// recorded is reached through this pointer, set only during Speak.
Utterance* recording = nullptr;
// Guards the one-source rule: raised once the library has started, lowered by the destructor.
bool libraryInUse = false;

void OnPhonemeSymbol(char*, int) {}
void OnSilence(short) { recording->sources.push_back(SampleSource::Silence); }
void OnUnvoiced(short) { recording->sources.push_back(SampleSource::Unvoiced); }
void OnVoiced(short) { recording->sources.push_back(SampleSource::Voiced); }

// The initialiser goes by position, and voiced comes before unvoiced here, the reverse of the
// functions above. Both have the same type, so a swap would compile and mislabel the samples.
espeak_ng_OUTPUT_HOOKS sourceHooks = {OnPhonemeSymbol, OnSilence, OnVoiced, OnUnvoiced};

// Called repeatedly with blocks of samples, so it appends. The wave may be null, as at the end of
// synthesis, while the event list still has to be read up to its terminator. Returning 0 tells the
// library to go on.
int OnSynth(short* wave, int count, espeak_EVENT* events) {
  if (wave && count > 0) recording->samples.insert(recording->samples.end(), wave, wave + count);
  for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
    if (event->type != espeakEVENT_PHONEME) continue;
    // The event holds up to 8 bytes of name without a terminator when all are used; the ninth,
    // zeroed byte ends the string.
    char name[9] = {};
    std::copy(event->id.string, event->id.string + 8, name);
    recording->phonemes.push_back({name, static_cast<uint32_t>(event->sample)});
  }
  return 0;
}

void Check(espeak_ng_STATUS status, const char* what) {
  if (status == ENS_OK) return;
  char message[512];
  espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
  throw std::runtime_error(std::string("eSpeak NG: ") + what + ": " + message);
}

}  // namespace

// The default of 190 Hz is written as "pitch 199 199".
std::string EspeakSource::VariantText(const SourceVoice& voice) {
  // The library keeps (first pitch value - 9) as the base pitch; equal
  // bounds leave no range for intonation.
  std::string pitch = std::to_string(voice.f0Hz + 9);
  return "language variant\n"
         "name " + std::string(VariantName) + "\n"
         "gender female\n"
         "pitch " + pitch + " " + pitch + "\n"
         "flutter 0\n"
         "roughness 0\n"
         "echo 0 0\n"
         "breath 0 0 0 0 0 0 0 0\n"
         "formant 0 105 80 150\n"
         "formant 1 110 80 160\n"
         "formant 2 110 70 150\n"
         "formant 3 110 70 150\n"
         "formant 4 115 80 150\n"
         "formant 5 115 80 150\n";
}

void PreparePrivateData(const std::string& systemData, const std::string& privateData, const SourceVoice& voice) {
  fs::path target(privateData);
  // Everything in the folder is deleted on each start, so privateData must name a folder that
  // holds nothing else. Links left by an earlier run are removed themselves, not the data they
  // point to.
  fs::remove_all(target);
  fs::create_directories(target / "voices" / "!v");
  for (const fs::directory_entry& entry : fs::directory_iterator(systemData)) {
    if (entry.path().filename() == "voices") continue;
    // The link target is made absolute because a relative one would be resolved from the private
    // folder, not from the working directory.
    fs::create_symlink(fs::absolute(entry.path()), target / entry.path().filename());
  }
  std::ofstream variant(target / "voices" / "!v" / EspeakSource::VariantName, std::ios::binary);
  variant << EspeakSource::VariantText(voice);
  // Flushing here brings out a failed open or write before the library reads the file.
  if (!variant.flush()) throw std::runtime_error(privateData + ": cannot write the voice variant");
}

EspeakSource::EspeakSource(const std::string& systemData, const std::string& privateData, const SourceVoice& voice)
    : voice_(voice) {
  if (libraryInUse) throw std::logic_error("eSpeak NG serves one source per process");
  // Checked before the private folder is rebuilt, so a wrong path leaves that folder as it was.
  if (!fs::exists(fs::path(systemData) / "phontab"))
    throw std::runtime_error(systemData + ": not eSpeak NG's data folder (no phontab)");
  PreparePrivateData(systemData, privateData, voice);
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, privateData.c_str(),
                               espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) throw std::runtime_error("eSpeak NG does not start with the data in " + privateData);
  // A failure before this point leaves the flag down, so another source can still be tried.
  libraryInUse = true;
  sampleRate_ = static_cast<uint32_t>(rate);
  // The part after the plus sign names the file in voices/!v, so the variant must be written
  // before this voice is selected.
  std::string name = std::string("de+") + VariantName;
  Check(espeak_ng_SetVoiceByName(name.c_str()), "the German voice variant");
  Check(espeak_ng_SetParameter(espeakRATE, voice.rate, 0), "the speech rate");
  // Holds F0 also where the library would add its own movement.
  Check(espeak_ng_SetConstF0(static_cast<int>(voice.f0Hz)), "the constant pitch");
  espeak_SetSynthCallback(OnSynth);
  Check(espeak_ng_SetOutputHooks(&sourceHooks), "the output hooks");
}

EspeakSource::~EspeakSource() {
  espeak_ng_SetOutputHooks(nullptr);
  espeak_Terminate();
  libraryInUse = false;
}

// Each library call transcribes one clause and moves position forward, setting it to null after
// the last. Position points into input, which therefore has to live through the loop. Clauses
// without phonemes add no separator.
std::string EspeakSource::Transcribe(std::string_view text) {
  std::string input(text);
  std::string result;
  const void* position = input.c_str();
  while (position) {
    // The mode carries the separator character from bit 8 upwards, here a blank between phoneme
    // names.
    const char* phonemes = espeak_TextToPhonemes(&position, espeakCHARS_UTF8, ' ' << 8);
    if (!phonemes || !*phonemes) continue;
    if (!result.empty()) result += "  ";
    result += phonemes;
  }
  return result;
}

Utterance EspeakSource::Speak(std::string_view text) {
  Utterance utterance;
  utterance.sampleRate = sampleRate_;
  std::string input(text);
  unsigned flags = espeakCHARS_UTF8;
  if (input.rfind("[[", 0) == 0) flags |= espeakPHONEMES;
  // The callbacks write through this pointer, so it is set before synthesis and cleared only after
  // the library has finished.
  recording = &utterance;
  // The size counts the terminating zero.
  espeak_ERROR error = espeak_Synth(input.c_str(), input.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
  espeak_Synchronize();
  recording = nullptr;
  if (error != EE_OK) throw std::runtime_error("eSpeak NG cannot speak \"" + input + "\"");
  // sources[i] must describe samples[i]; with unequal counts every label after the gap would
  // belong to the wrong sample, so the utterance is refused.
  if (utterance.sources.size() != utterance.samples.size())
    throw std::runtime_error("eSpeak NG's output hooks saw " + std::to_string(utterance.sources.size()) +
                             " samples of " + std::to_string(utterance.samples.size()));

  // The phase starts anew for each utterance and is fed every sample in order, silent and unvoiced
  // ones included, so the index i is also the position in samples.
  VoicedPhase phase(voice_.f0Hz, sampleRate_);
  utterance.periodSamples = phase.PeriodSamples();
  for (size_t i = 0; i < utterance.sources.size(); ++i)
    if (phase.Next(utterance.sources[i])) utterance.periodStarts.push_back(static_cast<uint32_t>(i));
  // Keeps phoneme positions within the recording: with 10000 samples, an event at 10050 is moved
  // to 10000, the end.
  for (PhonemeEvent& event : utterance.phonemes)
    if (event.sample > utterance.samples.size()) event.sample = static_cast<uint32_t>(utterance.samples.size());
  return utterance;
}

}  // namespace german
