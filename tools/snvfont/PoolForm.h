#pragma once

#include <memory>

#include "engine/fonts/ChunkNode.h"
#include "tools/snvfont/PayloadCompiler.h"

// The "pool" form of an MSEG chunk: the pool source (PoolSource.h) with its
// WAV files and mark lists, and the pool's own DURA and TOBI chunks in
// braces after it, kept as they are. Building goes through the engine's
// own pool writer, dumping through its reader.

namespace snvfont {

ChunkForm PoolChunkForm();

// A deep copy of a chunk tree.
std::unique_ptr<snv::ChunkNode> CopyChunk(const snv::ChunkNode& node);

}  // namespace snvfont
