#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sapi/SapiTypes.h"

// The settings speech-dispatcher sends with SET, and what they become for
// the engine: rate and volume through the site (SAPI's -10..10 and 0..100),
// pitch, pitch range and language in the state of the fragments.

namespace sonvel::module {

struct ModuleSettings {
  int rate = 0;  // speech-dispatcher's -100..100
  int pitch = 0;
  int pitchRange = 0;
  int volume = 0;
  bool spelling = false;
  std::string punctuation = "none";
  std::string capitalLetters = "none";
  std::string voiceType;       // "male1", … ; empty when not set
  std::string language = "de";
  std::string synthesisVoice;  // a voice name; empty when not set

  // One "name=value" line of a SET block; false for a line without "=",
  // an unknown value or a number out of range (the setting is unchanged).
  bool Apply(std::string_view line);

  // SAPI's site rate (-10..10) and volume (0..100).
  LONG SiteRate() const;
  USHORT SiteVolume() const;
  // The state of the message's text outside every SSML element.
  SPVSTATE BaseState() const;
};

}  // namespace sonvel::module
