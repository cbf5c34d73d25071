#pragma once

#include <string>
#include <vector>

#include "tools/enginehost/SsmlReader.h"

// The voices the module offers: the product's voice tokens, then the
// catalogue voices that have none, as speech-dispatcher lists them.

namespace sonvel::module {

struct ModuleVoice {
  std::string name;
  std::string language;  // "de"
  std::string gender;    // as the token says: "Male", "Female" or empty
  std::string age;
};

// Throws std::runtime_error when the registry cannot be read.
std::vector<ModuleVoice> AvailableVoices(const std::string& engineLibrary);

// The LIST VOICES reply.
std::string VoiceListReply(const std::vector<ModuleVoice>& voices);

// The voice a request asks for: the named voice (exactly, else without
// regard to case); else the first of the gender and age asked for, then of
// the gender; else the first voice. "" when there is no voice.
std::string ChooseVoice(const VoiceRequest& request, const std::vector<ModuleVoice>& voices);

// speech-dispatcher's voice types ("male1", "child_female") as a request.
VoiceRequest VoiceTypeRequest(const std::string& voiceType);

}  // namespace sonvel::module
