/*
 * Collects the id and UUID of the font's top-level components, then looks up each REQU entry of
 * the FONT chunk in that set.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/fonts/Component.h"
#include "engine/framework/Uuid.h"
#include "tests/voice/BuiltVoice.h"

namespace german {
namespace {

// Every component the voice requires is in its own font file, so that
// selecting the voice loads nothing else.
TEST(DemoFont, HoldsEveryComponentItsVoiceRequires) {
  std::set<std::pair<snv::ChunkId, std::string>> held;
  for (snv::ChunkNode* chunk : test::FontChunks()) {
    snv::Uuid uuid;
    // Chunks without a component UUID stay out of the set.
    if (snv::ReadComponentUuid(*chunk, uuid)) held.insert({chunk->Id(), snv::FormatGuid(uuid)});
  }
  snv::ChunkNode& font = test::FontChunk(snv::MakeChunkId("FONT"));
  size_t required = 0;
  // FindNextChild is given no position, so the node keeps the place of this walk.
  for (snv::ChunkNode* requ = font.FindChild(snv::MakeChunkId("REQU")); requ != nullptr;
       requ = font.FindNextChild(snv::MakeChunkId("REQU"))) {
    // Four bytes of chunk id and sixteen of UUID.
    ASSERT_EQ(requ->Data().Length(), 20u);
    const uint8_t* bytes = requ->Data().Data();
    // The id is stored with its lowest byte first.
    const snv::ChunkId id = static_cast<snv::ChunkId>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
    const std::string uuid = snv::FormatGuid(snv::Uuid::FromBytes(bytes + 4));
    EXPECT_TRUE(held.count({id, uuid})) << uuid;
    ++required;
  }
  EXPECT_GE(required, 6u) << "the tokenizer and the sound: pool, durations, tones, base values, effects";
}

}  // namespace
}  // namespace german
