#pragma once

#include <string>

#include "engine/prosody/DurationModel.h"
#include "engine/signal/PcmPool.h"
#include "voices/german/sound/SourceFolder.h"

// The recipe's models in snvfont's source forms, written by snvfont's own
// writers (its duration form, its unit pool source), so that building the
// font gives back exactly these models.

namespace german {

// The "duration" form of a model; throws std::runtime_error when it has none.
std::string DurationSourceText(snv::CMSegDuration& model);

// The pool source and the files beside it, written into `folder` as
// "pool.txt" and its WAV files and mark lists.
void WritePoolFolder(const snv::CpcmMSegPool& pool, const std::string& folder);

}  // namespace german
