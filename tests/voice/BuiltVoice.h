#pragma once

#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/ModelPtr.h"
#include "engine/prosody/ToneModel.h"
#include "engine/signal/EngineModelClasses.h"
#include "voices/german/sound/PhoneFeatures.h"
#include "voices/german/sound/SpokenSentences.h"

// The demo voice as the build made it: its font file, and its sound
// components loaded by the classes Phon2MSeg creates for them.

namespace german::test {

// The top-level chunk of the demo font with this id (the first one);
// fails the test when there is none.
snv::ChunkNode& FontChunk(snv::ChunkId id);
// Every top-level chunk of the font.
std::vector<snv::ChunkNode*> FontChunks();

snv::ModelPtr<snv::CMSegEnginePool> LoadPool();
snv::ModelPtr<snv::CMSegEngineDuration> LoadDurations();
snv::ModelPtr<snv::CMSegEngineToBi> LoadTones();

const PhoneFeatures& Features();
// The source's timed sentences the duration model was made from.
const std::vector<SpokenSentence>& TimedSentences();

}  // namespace german::test
