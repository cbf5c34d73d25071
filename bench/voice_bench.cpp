// Loading the demo voice: its font file read as a container, and its
// sound components loaded by the classes Phon2MSeg creates for them (the
// unit pool with its samples, the duration model, the tone program).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/fonts/Container.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/ModelPtr.h"
#include "engine/prosody/ToneModel.h"
#include "engine/signal/EngineModelClasses.h"

namespace snv {
namespace {

template <class Model>
bool LoadModel(Container& font, ChunkId id, Model* model) {
  ModelPtr<Model> owned(model);
  ChunkNode* chunk = font.Root().FindChild(id);
  return chunk != nullptr && owned->Load(*chunk);
}

void BM_DemoFontLoad(benchmark::State& state) {
  if (!std::filesystem::exists(SONVEL_DEMO_FONT)) {
    state.SkipWithError("the demo voice is not built");
    return;
  }
  for (auto _ : state) {
    Container font;
    bool loaded = font.Load(SONVEL_DEMO_FONT) != 0;
    auto* pool = new CMSegEnginePool();
    pool->Prepare(&CMSegEngineSegment::classRecord, &CMSegEngineDuration::classRecord, &CMSegEngineToBi::classRecord);
    loaded = loaded && LoadModel(font, MakeChunkId("MSEG"), pool);
    loaded = loaded && LoadModel(font, MakeChunkId("DURA"), new CMSegEngineDuration());
    loaded = loaded && LoadModel(font, MakeChunkId("TOBI"), new CMSegEngineToBi());
    if (!loaded) {
      state.SkipWithError("the demo voice does not load");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(SONVEL_DEMO_FONT)));
}
BENCHMARK(BM_DemoFontLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snv
