/*
 * Loads the demo font once per process and serves its chunks, sound models, phone features and
 * timed sentences to the voice tests. Chunk lookups share one container, while each model loader
 * makes a new object and fills it from the chunk with its id. Problems with the font are thrown as
 * exceptions, so the calling test fails.
 */
#include "tests/voice/BuiltVoice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/fonts/Container.h"
#include "voices/german/acoustics/PhoneTimings.h"

namespace german::test {

namespace {

snv::Container& Font() {
  // Never deleted, so the chunk pointers and references handed out stay valid until the process
  // ends.
  static snv::Container* font = [] {
    auto* container = new snv::Container();
    if (!container->Load(SONVEL_DEMO_FONT))
      throw std::runtime_error(std::string(SONVEL_DEMO_FONT) + ": " + container->LastFailure().what);
    return container;
  }();
  return *font;
}

template <class Model>
snv::ModelPtr<Model> Loaded(snv::ChunkId id, Model* model) {
  // The ModelPtr takes ownership first, because the chunk lookup and the check below can both
  // throw.
  snv::ModelPtr<Model> owned(model);
  if (!owned->Load(FontChunk(id))) throw std::runtime_error("the demo font's model does not load");
  return owned;
}

}  // namespace

std::vector<snv::ChunkNode*> FontChunks() {
  std::vector<snv::ChunkNode*> chunks;
  for (size_t i = 0; i < Font().Root().ChildCount(); ++i) chunks.push_back(Font().Root().Child(i));
  return chunks;
}

snv::ChunkNode& FontChunk(snv::ChunkId id) {
  snv::ChunkNode* chunk = Font().Root().FindChild(id);
  if (chunk == nullptr) throw std::runtime_error("the demo font has no such chunk");
  return *chunk;
}

snv::ModelPtr<snv::CMSegEnginePool> LoadPool() {
  auto* pool = new snv::CMSegEnginePool();
  // The pool is given its three class records before Loaded reads the chunk into it.
  pool->Prepare(&snv::CMSegEngineSegment::classRecord, &snv::CMSegEngineDuration::classRecord,
                &snv::CMSegEngineToBi::classRecord);
  return Loaded(snv::MakeChunkId("MSEG"), pool);
}

snv::ModelPtr<snv::CMSegEngineDuration> LoadDurations() {
  return Loaded(snv::MakeChunkId("DURA"), new snv::CMSegEngineDuration());
}

snv::ModelPtr<snv::CMSegEngineToBi> LoadTones() { return Loaded(snv::MakeChunkId("TOBI"), new snv::CMSegEngineToBi()); }

const PhoneFeatures& Features() {
  static const PhoneFeatures features = PhoneFeatures::Load(GERMAN_PHONE_FEATURES);
  return features;
}

const std::vector<SpokenSentence>& TimedSentences() {
  static const std::vector<SpokenSentence> sentences = [] {
    // Binary mode hands the parser the file's bytes unchanged.
    std::ifstream in(GERMAN_TIMINGS, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return SpokenSentences(ParseTimings(text.str(), GERMAN_TIMINGS));
  }();
  return sentences;
}

}  // namespace german::test
