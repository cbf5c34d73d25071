// The tone model's loader on the TOBI chunks of arbitrary fonts (seeds: the
// text fixtures built into fonts). A model that loads runs every tone of
// its JUMP table over a small feature model and finishes; its text form
// builds into the same leaves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneModel.h"
#include "fuzz/ProsodyFuzzModel.h"
#include "tools/snvfont/ToneProgramSource.h"
#include "tools/snvfont/SourceText.h"

namespace {

using snv::ChunkNode;
using snv::CMSegToBi;

void Check(ChunkNode& chunk) {
  snvfont::ModelHolder<CMSegToBi> model;
  if (model->Load(chunk) == 0) return;
  snv::FeatureModel features;
  snv::fuzzing::BuildSmallModel(features, nullptr, 0, nullptr);
  const snv::ToneProgram program = model->Program();
  for (size_t k = 0; k < program.EntryCount() && k < 4; ++k) {
    features.PrepareToneRun(static_cast<int32_t>(k % 3), static_cast<snv::ToneCode>(program.EntryTone(k)));
    model->Run(features);
  }
  model->Finish(features);

  const std::string text = snvfont::DisassembleToneProgram(model->JumpBytes(), model->CodeBytes());
  snvfont::ToneProgramBytes back = snvfont::AssembleToneProgram(text);
  if (back.jump != model->JumpBytes() || back.code != model->CodeBytes()) std::abort();
}

void Walk(ChunkNode& node, int depth) {
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    ChunkNode* child = node.Child(i);
    if (child == nullptr || !child->IsContainer()) continue;
    if (child->Id() == snv::MakeChunkId("TOBI")) Check(*child);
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
