#pragma once

#include <optional>
#include <string_view>

#include "platform/com/ComTypes.h"

// Language tags as SSML and speech-dispatcher write them ("de", "de-AT",
// "de_CH") and the Windows language identifiers SAPI states carry.

namespace sonvel {

// The identifier of a tag, compared without regard to case; a bare language
// stands for its main country. Nothing for a tag outside the table.
std::optional<LANGID> LanguageIdOfTag(std::string_view tag);

// "de" for German identifiers, else the tag of the table; "" when unknown.
const char* LanguageTagOfId(LANGID id);

}  // namespace sonvel
