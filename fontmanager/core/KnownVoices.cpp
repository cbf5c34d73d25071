/*
 * Tests a name against the fixed table by a linear, byte-exact search.
 */
#include "fontmanager/core/KnownVoices.h"

#include <algorithm>

namespace fontmanager {

bool IsKnownVoiceName(std::string_view name) {
  return std::find(KnownVoiceNames.begin(), KnownVoiceNames.end(), name) != KnownVoiceNames.end();
}

}  // namespace fontmanager
