#pragma once

#include <array>
#include <string_view>

// The voices the silent registration registers: two names for each of this
// product's nine voices, the plain one and the one as a reading aid.

namespace fontmanager {

inline constexpr std::array<std::string_view, 18> KnownVoiceNames = {
    "Varena (de)",  "Varena als Mitlesehilfe (de)",  "Ilvy (de)",   "Ilvy als Mitlesehilfe (de)",
    "Corvina (de)", "Corvina als Mitlesehilfe (de)", "Brann (de)",  "Brann als Mitlesehilfe (de)",
    "Selvie (de)",  "Selvie als Mitlesehilfe (de)",  "Talida (de)", "Talida als Mitlesehilfe (de)",
    "Orrin (de)",   "Orrin als Mitlesehilfe (de)",   "Tamsel (de)", "Tamsel als Mitlesehilfe (de)",
    "Minevra (de)", "Minevra als Mitlesehilfe (de)",
};

// Exactly one of the names, letter case included.
bool IsKnownVoiceName(std::string_view name);

}  // namespace fontmanager
