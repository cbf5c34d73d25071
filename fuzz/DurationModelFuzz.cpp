// The duration model's loader on the DURA chunks of arbitrary fonts (seeds:
// the text fixtures built into fonts). A model that loads runs over a small
// feature model; its text form builds into leaves the model loads again,
// and into the very leaves when they have the sizes the model writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"
#include "fuzz/ProsodyFuzzModel.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/SourceText.h"

namespace {

using snv::ChunkNode;
using snv::CMSegDuration;

std::vector<snvfont::LeafBytes> Leaves(const ChunkNode& chunk) {
  std::vector<snvfont::LeafBytes> leaves;
  for (size_t i = 0; i < chunk.ChildCount(); ++i) {
    const ChunkNode* child = chunk.Child(i);
    if (child == nullptr || child->IsContainer()) continue;
    const uint8_t* bytes = child->Data().Data();
    leaves.push_back({child->Id(), std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? child->Data().Length() : 0))});
  }
  return leaves;
}

// Leaves as the model stores them: SEGS, MODI when present, TREE, each of its size.
bool AsStored(const std::vector<snvfont::LeafBytes>& leaves) {
  if (leaves.size() < 2 || leaves.size() > 3) return false;
  const bool withModi = leaves.size() == 3;
  const snvfont::LeafBytes& tree = leaves.back();
  return leaves[0].id == CMSegDuration::ChunkIdSEGS && leaves[0].bytes.size() == 3072 &&
         (!withModi || (leaves[1].id == CMSegDuration::ChunkIdMODI && leaves[1].bytes.size() == 2048)) &&
         tree.id == CMSegDuration::ChunkIdTREE && tree.bytes.size() >= 2 &&
         tree.bytes.size() == 2 + 8u * (tree.bytes[0] | tree.bytes[1] << 8);
}

void Check(ChunkNode& chunk) {
  snvfont::ModelHolder<CMSegDuration> model;
  if (model->Load(chunk) == 0) return;
  snv::FeatureModel features;
  snv::fuzzing::BuildSmallModel(features, nullptr, 0, &*model);
  model->Run(features);

  const snvfont::GroupCompiler* form = snvfont::FindGroupCompiler("duration");
  std::vector<snvfont::LeafBytes> leaves = Leaves(chunk);
  std::optional<std::string> text = form->decompile(leaves);
  if (!text) return;
  std::vector<snvfont::LeafBytes> built = form->compile(*text);  // a dump always builds
  snvfont::ModelHolder<CMSegDuration> again;
  if (!snvfont::LoadFromLeaves(*again, built)) std::abort();
  if (again->Tree() != model->Tree()) std::abort();
  if (AsStored(leaves) && built != leaves) std::abort();
}

void Walk(ChunkNode& node, int depth) {
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    ChunkNode* child = node.Child(i);
    if (child == nullptr || !child->IsContainer()) continue;
    if (child->Id() == snv::MakeChunkId("DURA")) Check(*child);
    if (depth < 4) Walk(*child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::Container container;
  if (!container.LoadBytes(data, size)) return 0;
  Walk(container.Root(), 0);
  return 0;
}
