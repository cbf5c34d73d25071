#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/prosody/ModelPtr.h"
#include "engine/signal/PcmPool.h"
#include "tools/snvfont/PayloadCompiler.h"

// The source form of a unit pool (an MSEG chunk): its header and voice
// defaults, its index tables as phone pairs, its rule units as rule words,
// and its units with their fields, each unit's samples in a WAV file and
// its pitch marks in a list beside the source. See README.md, "Unit pools".
//
//   uuid {A5000001-0000-0000-0000-000000000001}
//   name "Demo units"
//   pitch 1900
//   index 0                  class 0: pairs "left right unit"
//   a t 0
//   index rules              the rule unit of each pair
//   a t 2
//   default rules            the default rule unit's words
//   use 0 @1 @2 on 1 weight 50
//   unit 0 voiced
//     wav "0000.wav"
//     marks "0000.marks"
//   unit 2 rules
//     use 0 @1 @2 on 1 weight 50

namespace snvfont {

// The source's pool, its units of the PCM segment class; throws
// CompileError with the source line.
snv::ModelPtr<snv::CpcmMSegPool> ReadPoolSource(const std::string& source, const SourceFileReader& files);

struct PoolSourceText {
  std::string source;
  std::map<std::string, std::string> files;  // name beside the source -> bytes
};

// The pool as source and files; nullopt when something of it has no
// source form (it is then dumped as chunks).
std::optional<PoolSourceText> WritePoolSource(const snv::CpcmMSegPool& pool);

}  // namespace snvfont
