#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sapi/SapiTypes.h"
#include "tools/enginehost/FragmentList.h"

// SSML read into the fragment list a SAPI host hands to the engine:
//   mark                         a bookmark
//   break                        a silence
//   prosody rate, pitch, volume  the state's rate, pitch and volume
//   say-as characters            text to spell out
//   phoneme (SAMPA)              phonemes to pronounce instead of the text
//   sub                          its alias spoken instead of the text
//   emphasis                     the state's emphasis
//   xml:lang                     the state's language
//   s, p                         a sentence ends there (p with a pause)
//   voice                        a passage of its own, for another voice
// Other elements pass their text on; text outside any element is read too.
// Markup that does not parse is text.

namespace sonvel {

// The voice a passage asks for; empty fields ask for nothing.
struct VoiceRequest {
  std::string name;
  std::string gender;  // "Male" or "Female", as voice tokens write it
  std::string age;     // "Child", "Teen", "Adult" or "Senior"

  bool Empty() const { return name.empty() && gender.empty() && age.empty(); }
  bool operator==(const VoiceRequest&) const = default;
};

struct SsmlPassage {
  VoiceRequest voice;
  FragmentList fragments;
};

// The passages of a document in order, at least one. base is the state of
// text outside every element.
std::vector<SsmlPassage> ReadSsml(std::u16string_view document, const SPVSTATE& base);

}  // namespace sonvel
