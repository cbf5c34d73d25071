/*
 * Turns built models into source text. The duration model is first stored into a chunk in memory,
 * whose children are handed to snvfont's duration compiler as leaves; the pool goes to snvfont's
 * pool writer, and its text and files then into a folder. A step that yields nothing ends in
 * std::runtime_error.
 */
#include "voices/german/sound/ModelSources.h"

#include <stdexcept>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "tools/snvfont/DurationSource.h"
#include "tools/snvfont/PoolSource.h"

namespace german {

std::string DurationSourceText(snv::CMSegDuration& model) {
  snv::ChunkNode chunk(snv::MakeChunkId("DURA"), true);
  if (!model.Store(chunk)) throw std::runtime_error("the duration model does not store");
  std::vector<snvfont::LeafBytes> leaves;
  for (size_t i = 0; i < chunk.ChildCount(); ++i) {
    const snv::ChunkNode& leaf = *chunk.Child(i);
    // The bytes are copied, so the leaves do not depend on the chunk tree.
    leaves.push_back({leaf.Id(), std::vector<uint8_t>(leaf.Data().Data(), leaf.Data().Data() + leaf.Data().Length())});
  }
  std::optional<std::string> text = snvfont::DurationSourceCompiler().decompile(leaves);
  if (!text) throw std::runtime_error("the duration model has no source form");
  return *text;
}

void WritePoolFolder(const snv::CpcmMSegPool& pool, const std::string& folder) {
  std::optional<snvfont::PoolSourceText> source = snvfont::WritePoolSource(pool);
  if (!source) throw std::runtime_error("the unit pool has no source form");
  WriteSourceFolder(folder, "pool.txt", source->source, source->files);
}

}  // namespace german
