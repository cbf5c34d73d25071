#pragma once

#include <string>
#include <string_view>

// Carrying a chain's current settings into its definition when the chain is
// rebuilt for a new audio format. The settings are what WriteSettings
// writes: "KEY=1;" or "KEY=0;" for each effect, then "$Label=value;" for
// each labelled value. Each goes where the definition is read from: a flag
// to the item that holds the key (written in when the item has none), a
// value to the first value with that label. Group names and comments stay
// as they are; a value keeps the comment after it.

namespace snv::fx {

std::string MergeSettings(std::string_view definition, std::string_view settings);

}  // namespace snv::fx
