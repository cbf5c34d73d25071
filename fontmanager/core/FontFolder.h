#pragma once

#include <string>
#include <vector>

#include "engine/fonts/FontReadings.h"

// The speech fonts of the data directory, as the font manager reads them.

namespace fontmanager {

// The files matching "*.snv" (in any letter case) in the order the file
// system lists them; none for an empty directory name or one that cannot
// be listed.
std::vector<std::string> FontFilesIn(const std::string& directory);

struct FontVoice {
  std::string path;
  snv::VoiceReading voice;  // the name as the font holds it (8-bit text)
};

// Every font of the directory that reads and has a non-empty name, in
// directory order.
std::vector<FontVoice> ReadFontVoices(const std::string& directory);

}  // namespace fontmanager
