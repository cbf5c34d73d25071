#pragma once

#include <string>

#include "engine/fonts/Container.h"
#include "engine/fonts/FontScanner.h"

namespace snvfont {

// What `snvfont info` shows: the header, then each catalogue entry the
// engine's scanner finds (component id, UUID, name, alias, gender and age),
// and for each voice the components it requires.
std::string DescribeFont(const snv::Container& container, const std::vector<snv::CatalogueEntry>& entries,
                         bool scanned);

}  // namespace snvfont
