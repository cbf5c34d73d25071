/*
 * Checks how component chunks are read into a ComponentList and how a chain of modules hands
 * chunks and voice requests along. MakeChunk builds the chunks from a ChunkShape, and MakeTestUuid
 * turns a small number into the identity by which later calls find the component. The chain tests
 * enter mostly at phonFX_, the head, and then look into the list of the module that should have
 * acted. The last two tests use a list alone, for its hook and for its choice of a successor after
 * a release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/FontWriter.h"
#include "engine/prosody/IntonationBase.h"
#include "engine/signal/AudioFXBase.h"
#include "engine/text/PhonFXBase.h"

namespace snv {
namespace {

const ChunkId PHFX = MakeChunkId("PHFX");
const ChunkId INTO = MakeChunkId("INTO");
const std::vector<uint8_t> Payload = {1, 2, 3};
// Intonation data are read when they are loaded: five empty tables.
const std::vector<uint8_t> EmptyTables = {0, 0, 0, 0, 0};

// A component chunk with some of its subchunks left out or changed.
struct ChunkShape {
  const char* what;
  bool uuid = true, vers = true, name = true, data = true, emptyData = false;
  // An empty text leaves the subchunk out altogether.
  std::string iver = "1000";
  // What Take should return, 1 or 0, and at the same time the number of components then in the
  // list.
  int taken;
};

void PrintTo(const ChunkShape& c, std::ostream* out) { *out << c.what; }

std::unique_ptr<ChunkNode> MakeChunk(const ChunkShape& shape, const Uuid& uuid,
                                     const std::vector<uint8_t>& payload = Payload) {
  // The chunk starts as PHFX; tests that need another id change it afterwards.
  auto chunk = std::make_unique<ChunkNode>(PHFX, true);
  if (!shape.iver.empty()) FontWriter::AddRawText(*chunk, ChunkIdIVER, shape.iver);
  if (shape.uuid) FontWriter::AddUuid(*chunk, ChunkIdUUID, uuid);
  if (shape.vers) FontWriter::AddRawText(*chunk, ChunkIdVERS, "0100");
  if (shape.name) FontWriter::AddText(*chunk, ChunkIdNAME, "Regeln");
  // An empty DATA subchunk differs from a missing one: emptyData writes it with no bytes, data =
  // false leaves it out. Both must be refused.
  if (shape.data) FontWriter::AddBytes(*chunk, ChunkIdDATA, shape.emptyData ? std::vector<uint8_t>{} : payload);
  return chunk;
}

class ComponentChunk : public ::testing::TestWithParam<ChunkShape> {};

TEST_P(ComponentChunk, IsTakenOnlyWhenComplete) {
  const ChunkShape& shape = GetParam();
  ComponentList list(PHFX);
  std::unique_ptr<ChunkNode> chunk = MakeChunk(shape, MakeTestUuid(1));
  EXPECT_EQ(list.Take(*chunk), shape.taken) << shape.what;
  // The list starts empty, so a refused chunk must leave a count of 0.
  EXPECT_EQ(list.Count(), static_cast<size_t>(shape.taken));
  if (shape.taken) {
    // ASSERT stops here when nothing is current, before the lines below would follow a null
    // pointer.
    ASSERT_NE(list.Current(), nullptr);
    EXPECT_EQ(list.Current()->uuid, MakeTestUuid(1));
    EXPECT_EQ(list.Current()->name, "Regeln");
    EXPECT_EQ(list.Current()->version, "0100");
    EXPECT_EQ(list.Current()->data, Payload);
  }
}

// IVER may be missing, but when it is there it has to fit: "1000" is taken, "1001" and the
// shortened "10" are not. The other four subchunks are required.
INSTANTIATE_TEST_SUITE_P(Cases, ComponentChunk,
                         ::testing::Values(ChunkShape{.what = "complete", .taken = 1},
                                           ChunkShape{.what = "without IVER", .iver = "", .taken = 1},
                                           ChunkShape{.what = "IVER 1001", .iver = "1001", .taken = 0},
                                           ChunkShape{.what = "IVER too short", .iver = "10", .taken = 0},
                                           ChunkShape{.what = "no UUID", .uuid = false, .taken = 0},
                                           ChunkShape{.what = "no VERS", .vers = false, .taken = 0},
                                           ChunkShape{.what = "no NAME", .name = false, .taken = 0},
                                           ChunkShape{.what = "no DATA", .data = false, .taken = 0},
                                           ChunkShape{.what = "empty DATA", .emptyData = true, .taken = 0}));

TEST(ComponentChunkUuid, ShortUuidIsNoIdentity) {
  ChunkNode chunk(PHFX, true);
  // Five bytes, where a UUID has 16.
  FontWriter::AddLeaf(chunk, ChunkIdUUID, "short", 5);
  Uuid uuid;
  EXPECT_EQ(ReadComponentUuid(chunk, uuid), 0);
}

// Two modules of the chain with component lists of their own.
class ComponentChain : public ::testing::Test {
 protected:
  std::unique_ptr<ChunkNode> Chunk(ChunkId id, uint8_t first) {
    std::unique_ptr<ChunkNode> chunk =
        MakeChunk(ChunkShape{.what = "", .taken = 1}, MakeTestUuid(first), id == INTO ? EmptyTables : Payload);
    chunk->SetId(id);
    return chunk;
  }
  // Just the UUID is filled in, as the voice requests here are matched by it.
  CatalogueEntry Entry(uint8_t first) {
    CatalogueEntry entry;
    entry.uuid = MakeTestUuid(first);
    return entry;
  }

  // Each module is given the one before it, which makes the chain phonFX_, intonation_, audioFX_.
  // The order of declaration matters, because members are constructed in that order and each needs
  // the address of its predecessor.
  PhonFXBase phonFX_{nullptr};
  IntonationBase intonation_{&phonFX_};
  AudioFXBase audioFX_{&intonation_};
};

TEST_F(ComponentChain, ChunksGoToTheModuleOfTheirId) {
  // The chunk is a temporary and is destroyed at the end of the statement, so what a list keeps
  // must not point into it.
  EXPECT_EQ(phonFX_.LoadChunk(Chunk(INTO, 7).get()), 1);
  EXPECT_EQ(intonation_.Components().Count(), 1u);
  EXPECT_EQ(phonFX_.Components().Count(), 0u);
  // AUFX belongs to the last module, so the chunk has to be passed on by both modules before it.
  EXPECT_EQ(phonFX_.LoadChunk(Chunk(MakeChunkId("AUFX"), 8).get()), 1);
  EXPECT_EQ(audioFX_.Components().Count(), 1u);
  EXPECT_EQ(phonFX_.LoadChunk(Chunk(MakeChunkId("ZZZZ"), 9).get()), 0) << "nobody takes an unknown id";
}

TEST_F(ComponentChain, AKnownUuidIsReusedAndMadeCurrent) {
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(PHFX, 1).get()), 1);
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(PHFX, 2).get()), 1);
  EXPECT_EQ(phonFX_.Components().Current()->uuid, MakeTestUuid(2));
  // The same UUID again, even without data, only becomes current.
  ChunkNode bare(PHFX, true);
  // With nothing but a UUID this chunk would be refused as a new component. That it is accepted
  // shows that the UUID is looked up before the other subchunks are required.
  FontWriter::AddUuid(bare, ChunkIdUUID, MakeTestUuid(1));
  EXPECT_EQ(phonFX_.LoadChunk(&bare), 1);
  EXPECT_EQ(phonFX_.Components().Count(), 2u);
  EXPECT_EQ(phonFX_.Components().Current()->uuid, MakeTestUuid(1));
}

TEST_F(ComponentChain, VoiceOperationsReportAndChangeTheStates) {
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(PHFX, 1).get()), 1);
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(PHFX, 2).get()), 1);
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(INTO, 3).get()), 1);
  // The answers are 0 for a UUID that nobody holds, 2 for a component that is loaded but not
  // current, and 3 for the current one. Component 2 was taken last in its list and so is current;
  // 3 is the current one of the intonation module.
  EXPECT_EQ(phonFX_.QueryVoice(Entry(1)), 2);
  EXPECT_EQ(phonFX_.QueryVoice(Entry(2)), 3);
  EXPECT_EQ(phonFX_.QueryVoice(Entry(3)), 3) << "answered further down the chain";
  EXPECT_EQ(phonFX_.QueryVoice(Entry(4)), 0);

  EXPECT_EQ(phonFX_.SelectVoice(Entry(1)), 1);
  // Selecting swaps the states: component 1 goes from 2 to 3, and component 2 from 3 to 2.
  EXPECT_EQ(phonFX_.QueryVoice(Entry(1)), 3);
  EXPECT_EQ(phonFX_.QueryVoice(Entry(2)), 2);
  EXPECT_EQ(phonFX_.SelectVoice(Entry(4)), 0);

  EXPECT_EQ(phonFX_.ReleaseVoice(Entry(2)), 0) << "only the current component is released";
  EXPECT_EQ(phonFX_.ReleaseVoice(Entry(1)), 1);
  // A released component leaves the list, so its answer is 0 and not 2.
  EXPECT_EQ(phonFX_.QueryVoice(Entry(1)), 0);
  EXPECT_EQ(phonFX_.Components().Current(), nullptr);
  // Component 3 lives in the intonation module, so the request has to travel down the chain.
  EXPECT_EQ(phonFX_.ReleaseVoice(Entry(3)), 1);
  EXPECT_EQ(phonFX_.QueryVoice(Entry(3)), 0);
}

TEST_F(ComponentChain, ActivateFindsTheHolderDownTheChain) {
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(INTO, 3).get()), 1);
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(INTO, 4).get()), 1);
  // Component 4 was loaded last and is current, so this really changes the current one to 3.
  EXPECT_EQ(phonFX_.Activate(MakeTestUuid(3)), 1);
  EXPECT_EQ(intonation_.Components().Current()->uuid, MakeTestUuid(3));
  EXPECT_EQ(phonFX_.Activate(MakeTestUuid(9)), 0);
}

TEST_F(ComponentChain, UnloadAllStopsAtTheFirstModuleThatDropsItsComponents) {
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(PHFX, 1).get()), 1);
  ASSERT_EQ(phonFX_.LoadChunk(Chunk(MakeChunkId("AUFX"), 2).get()), 1);
  // LoadChunk and the voice requests travel down the chain, but this call ends at the head;
  // audioFX_ has to be emptied by a call of its own.
  EXPECT_EQ(phonFX_.UnloadAll(), 1);
  EXPECT_EQ(phonFX_.Components().Count(), 0u);
  EXPECT_EQ(audioFX_.Components().Count(), 1u) << "PhonFXBase does not pass UnloadAll on";
  EXPECT_EQ(audioFX_.UnloadAll(), 1);
  EXPECT_EQ(audioFX_.Components().Count(), 0u);
}

TEST(ComponentListHook, IsCalledWithEachNewCurrentComponent) {
  std::vector<std::string> applied;
  ComponentList list(PHFX, [&](const Component* current) {
    // The first byte of a test UUID is the number given to MakeTestUuid, so the log reads as these
    // numbers.
    applied.push_back(current != nullptr ? std::to_string(current->uuid.bytes[0]) : "none");
  });
  std::unique_ptr<ChunkNode> a = MakeChunk(ChunkShape{.what = "", .taken = 1}, MakeTestUuid(1));
  std::unique_ptr<ChunkNode> b = MakeChunk(ChunkShape{.what = "", .taken = 1}, MakeTestUuid(2));
  list.Take(*a);
  list.Take(*b);
  list.MakeCurrent(MakeTestUuid(1));
  list.UnloadAll();
  // Taking a and b gives "1" and "2", going back to the first gives "1" again. UnloadAll calls the
  // hook once, with null, and not once for each component dropped.
  EXPECT_EQ(applied, (std::vector<std::string>{"1", "2", "1", "none"}));
}

// PreParserBase and IntonationBase make the next component current when the
// current one is released (the list read as a ring); the others leave none.
TEST(ComponentListRelease, WhatBecomesCurrentAfterwards) {
  struct Case {
    const char* what;
    ComponentList::AfterRelease policy;
    int held;          // components 1..held are taken in order
    int current;       // this one is made current and then released
    int expectedNext;  // 0: none current
  };
  // With components 1, 2, 3 and the second released, the next one is 3. With the third released
  // the ring leads back to 1. A single component has no successor, so none is current under either
  // policy.
  const Case cases[] = {
      {"none current", ComponentList::AfterRelease::NoneCurrent, 3, 2, 0},
      {"the next one", ComponentList::AfterRelease::NextCurrent, 3, 2, 3},
      {"after the last comes the first", ComponentList::AfterRelease::NextCurrent, 3, 3, 1},
      {"the only one leaves none", ComponentList::AfterRelease::NextCurrent, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // ReleaseVoice wants a module as well as the entry. This one stands alone, and the list under
    // test is not its own.
    PhonFXBase head(nullptr);
    ComponentList list(PHFX, {}, c.policy);
    std::vector<std::unique_ptr<ChunkNode>> chunks;
    for (int i = 1; i <= c.held; ++i) {
      chunks.push_back(MakeChunk(ChunkShape{.what = "", .taken = 1}, MakeTestUuid(i)));
      list.Take(*chunks.back());
    }
    // Taking makes the newest component current, so the one to be released has to be chosen
    // explicitly.
    ASSERT_TRUE(list.MakeCurrent(MakeTestUuid(c.current))) << c.what;
    CatalogueEntry entry;
    entry.uuid = MakeTestUuid(c.current);
    EXPECT_EQ(list.ReleaseVoice(head, entry), 1) << c.what;
    // One component goes under both policies; they differ only in what becomes current.
    EXPECT_EQ(list.Count(), static_cast<size_t>(c.held - 1)) << c.what;
    if (c.expectedNext == 0) {
      EXPECT_EQ(list.Current(), nullptr) << c.what;
    } else {
      ASSERT_NE(list.Current(), nullptr) << c.what;
      EXPECT_EQ(list.Current()->uuid, MakeTestUuid(c.expectedNext)) << c.what;
    }
  }
}

}  // namespace
}  // namespace snv
