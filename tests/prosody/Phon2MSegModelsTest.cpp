/*
 * Tests how a module keeps a list of voice models and shares voice requests with the module after
 * it. Font chunks go in through Offer or LoadChunk, and the checks read back the list, the models
 * current or in use, the return values and the calls a Receiver recorded. Requests to activate,
 * select or release a pool travel on to that next module, while those for duration and tone models
 * end in the module itself. The parameterized tests build a fresh module for each case and load
 * known models first, so the expected counts and names include those.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Status.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/MSegPool.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "engine/prosody/ToneModel.h"
#include "engine/signal/EngineModelClasses.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Phon2MSegFixture.h"
#include "tests/signal/PcmChunks.h"

// The voice models Phon2MSegBase holds: loaded from their chunks under the
// chunk's UUID, one of each kind current, selected, released and queried as
// the chain asks, and reached by the synthesis module.

namespace snv {
namespace {

using namespace phon2msegtest;
using prosodytest::CaseName;

// A key that no test here loads, so a call with it shows what happens to requests for models the
// module does not hold.
const char* const UnknownKey = "{E0000000-0000-0000-0000-00000000000F}";

// The lookup goes by the text FormatGuid gives, so a key constant is found when it is spelled
// exactly that way. A UUID outside the table comes back as its own text, which a failed comparison
// then shows.
std::string NameOf(const Uuid& uuid) {
  static const std::map<std::string, std::string> names = {
      {PoolKey, "pool"},   {PausePoolKey, "pause pool"}, {DurationKey, "duration"},
      {ToneKey, "tones"},  {UnknownKey, "unknown"}};
  const auto found = names.find(FormatGuid(uuid));
  return found != names.end() ? found->second : FormatGuid(uuid);
}

// Keeps repeats and the order of arrival, so comparing with a list checks the sequence and the
// number of calls too.
std::vector<std::string> CallsOf(const Receiver& next) {
  std::vector<std::string> calls;
  for (const Receiver::Call& call : next.voiceCalls) calls.push_back(call.operation + " " + NameOf(call.uuid));
  return calls;
}

// The name of the model a pointer is, "none" for nullptr.
std::string NameOf(const Phon2MSegBase& module, const CMSegObject* model) {
  // Has to come before the loop: FindModel gives nullptr for a key the module does not hold, so a
  // null model would match the first absent key and get its name.
  if (model == nullptr) return "none";
  for (const char* key : {PoolKey, PausePoolKey, DurationKey, ToneKey})
    if (module.FindModel(Key(key)) == model) return NameOf(Key(key));
  // Reached for a model that FindModel does not know under the four keys, such as one a pool
  // brought with it.
  return "another model";
}

TEST(Phon2MSegModels, LoadingTheSamePoolAgainKeepsOnePoolAndSelectsIt) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  ASSERT_EQ(Offer(module, PoolChunk(PoolKey)), std::vector<int>{1});
  CMSegObject* first = module.FindModel(Key(PoolKey));
  // The pause pool goes in between so that the first pool is no longer current when its chunk
  // comes again; that way the check on CurrentPool shows that the reload selected it.
  ASSERT_EQ(Offer(module, PoolChunk(PausePoolKey, true) + PoolChunk(PoolKey)), (std::vector<int>{1, 1}));
  EXPECT_EQ(module.Models().Count(), 2u);
  // The object from the first load stays, so a pointer taken before the reload still names the
  // listed pool.
  EXPECT_EQ(module.FindModel(Key(PoolKey)), first);
  EXPECT_EQ(NameOf(module, module.CurrentPool()), "pool");
  // Three loads give three activations although two pools are held: the repeated pool is announced
  // again.
  EXPECT_EQ(CallsOf(next), (std::vector<std::string>{"Activate pool", "Activate pause pool", "Activate pool"}));
}

TEST(Phon2MSegModels, TheModelsAreOfTheEnginesClasses) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  // The third argument nests a duration and a tone model inside the pool chunk, while the other
  // duration chunk stands beside the pool and goes on the module's list. That gives two duration
  // models to tell apart.
  Offer(module, PoolChunk(PoolKey, false, DurationChunk(OwnDurationKey, 300, 500) + ToneChunk(ToneKey, "H(40)")) +
                    DurationChunk(DurationKey, 600, 1000));
  CMSegPool* pool = module.CurrentPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetClassRecord(), &CMSegEnginePool::classRecord);
  ASSERT_NE(pool->Unit(0), nullptr);
  EXPECT_EQ(pool->Unit(0)->GetClassRecord(), &CMSegEngineSegment::classRecord);
  ASSERT_NE(pool->OwnDuration(), nullptr);
  EXPECT_EQ(pool->OwnDuration()->GetClassRecord(), &CMSegEngineDuration::classRecord);
  ASSERT_NE(pool->OwnTone(), nullptr);
  EXPECT_EQ(pool->OwnTone()->GetClassRecord(), &CMSegEngineToBi::classRecord);
  EXPECT_EQ(module.FindModel(Key(DurationKey))->GetClassRecord(), &CMSegEngineDuration::classRecord);
  // A pool's own models are the pool's, not the list's.
  EXPECT_EQ(module.FindModel(Key(OwnDurationKey)), nullptr);
  // The list has a duration model of its own too, yet the one inside the pool is preferred.
  EXPECT_EQ(module.Models().DurationInUse(), pool->OwnDuration());
  EXPECT_EQ(module.Models().ToneInUse(), pool->OwnTone());
}

// Chunks written directly, for what a font text cannot say.
std::unique_ptr<ChunkNode> DurationWithUuid(const std::vector<uint8_t>& uuid, bool complete = true) {
  auto dura = std::make_unique<ChunkNode>(Phon2MSegBase::ChunkIdDURA, true);
  // An empty vector leaves the UUID child out altogether, which is a different case from a child
  // with too few bytes.
  if (!uuid.empty()) dura->AddChild(ChunkIdUUID)->SetData(uuid.data(), static_cast<uint32_t>(uuid.size()));
  // Without this step the chunk has an identity but no model data, so its refusal is due to the
  // model and not to the key.
  if (complete) {
    // A plain EXPECT, because the fatal ASSERT macros need a function that returns void.
    EXPECT_EQ(prosodytest::VowelModel({"a"})->Store(*dura), 1);
  }
  return dura;
}

const std::vector<uint8_t> SomeUuid = {0xD0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};

// A pool with the short header alone: its identity is inside OPT0.
std::unique_ptr<ChunkNode> ShortHeaderPool() {
  using namespace pooltest;
  auto mseg = std::make_unique<ChunkNode>(Phon2MSegBase::ChunkIdMSEG, true);
  // The text takes 30 bytes, the zeros another 30 and the numbers 2 + 2 + 2 + 4, so the identity
  // starts at offset 70 and the data is 86 bytes long.
  Leaf(*mseg, "OPT0", Bytes().Text("Kurz", 30).Fill(30, 0).U16(1).U16(2).U16(3).U32(4).Raw(SomeUuid));
  Leaf(*mseg, "TAB0", Tab0(0, {}, {}));
  Leaf(*mseg, "WAV0", Wav0(0, {}));
  return mseg;
}

// Holds a function that builds the chunk instead of the chunk itself, since a unique_ptr cannot be
// copied and test parameters are. Lambdas without captures convert to this pointer type.
struct KeyCase {
  std::string name;
  std::unique_ptr<ChunkNode> (*chunk)();
  int result;
  int status;  // lastStatus after a refusal
  // The kind listed under SomeUuid after the attempt, None if there is no such model.
  ModelKind kept;
};

// GoogleTest finds this by the argument's type when it prints a parameter, so it has to stay in
// the namespace of KeyCase.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class Phon2MSegModelKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Phon2MSegModelKeys, AModelIsKeptUnderItsKeyOrRefused) {
  const KeyCase& c = GetParam();
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  // A good model goes in first, so that a refusal can be seen to leave the count and the current
  // duration model as they were.
  Offer(module, DurationChunk(DurationKey, 600, 1000));
  std::unique_ptr<ChunkNode> chunk = c.chunk();
  // Reset after the preparation, so that a status found below comes from the load under test.
  lastStatus = StatusOk;
  EXPECT_EQ(module.LoadChunk(chunk.get()), c.result);
  Uuid key;
  // The bytes are copied as they lie in the chunk, so no text form of the key and no byte swapping
  // comes between.
  std::copy(SomeUuid.begin(), SomeUuid.end(), key.bytes);
  EXPECT_EQ(module.Models().KindOfModel(key), c.kept);
  if (c.result == 1) {
    EXPECT_EQ(module.Models().Count(), 2u);
    EXPECT_TRUE(module.Models().IsCurrent(key));
    return;
  }
  EXPECT_EQ(lastStatus, c.status);
  // The one left is the duration model from the start. For refused chunks that never carried
  // SomeUuid, this check is what shows that nothing was added.
  EXPECT_EQ(module.Models().Count(), 1u);
  EXPECT_EQ(NameOf(module, module.Models().CurrentDuration()), "duration");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Phon2MSegModelKeys,
    ::testing::Values(
        KeyCase{"TheUuidChildIsTheKey", [] { return DurationWithUuid(SomeUuid); }, 1, StatusOk, ModelKind::Duration},
        KeyCase{"APoolWithTheShortHeaderAloneIsKeyedByItsIdentity", ShortHeaderPool, 1, StatusOk, ModelKind::Pool},
        KeyCase{"AChunkWithoutUuidIsRefused", [] { return DurationWithUuid({}); }, 0, StatusBadData, ModelKind::None},
        KeyCase{"AShortUuidIsRefused",
                [] { return DurationWithUuid({0xD0, 0, 0, 0x20}); },
                0,
                StatusBadData,
                ModelKind::None},
        KeyCase{"AKeyOfZerosIsRefused",
                [] { return DurationWithUuid(std::vector<uint8_t>(16, 0)); },
                0,
                StatusBadData,
                ModelKind::None},
        KeyCase{"AModelThatFailsToLoadIsNotKept",
                [] { return DurationWithUuid(SomeUuid, false); },
                0,
                StatusBadData,
                ModelKind::None}),
    CaseName());

enum class Operation { Activate, SelectVoice, ReleaseVoice, QueryVoice };

struct VoiceCase {
  std::string name;
  Operation operation;
  const char* key;
  // QueryVoice is expected to give 3 for a current model, 2 for one that is loaded but not current
  // and 0 for the unknown key; the cases of the other operations expect 1.
  int result;
  std::vector<std::string> passedOn;  // what reached the next module
  std::string currentPool, currentDuration;
  size_t models;
};

void PrintTo(const VoiceCase& c, std::ostream* out) { *out << c.name; }

class Phon2MSegVoices : public ::testing::TestWithParam<VoiceCase> {};

int Perform(Phon2MSegBase& module, Operation operation, const char* key) {
  const CatalogueEntry entry = EntryOf(key);
  switch (operation) {
    case Operation::Activate: return module.Activate(entry.uuid);
    case Operation::SelectVoice: return module.SelectVoice(entry);
    case Operation::ReleaseVoice: return module.ReleaseVoice(entry);
    case Operation::QueryVoice: return module.QueryVoice(entry);
  }
  // Reached only by a value outside the enumeration; no case expects -1, so it would fail the
  // test.
  return -1;
}

// Loaded: two pools (the pause pool current), a duration and a tone model.
TEST_P(Phon2MSegVoices, AnswersForItsModelsAndPassesOthersOn) {
  const VoiceCase& c = GetParam();
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  // The order matters: a pool becomes current as it loads, so the pause pool has to come after the
  // other one.
  Offer(module, PoolChunk(PoolKey) + PoolChunk(PausePoolKey, true) + DurationChunk(DurationKey, 600, 1000) +
                    ToneChunk(ToneKey, "H(40)"));
  // Loading the pools has already sent Activate calls on, which would otherwise stand in front of
  // the call under test.
  next.voiceCalls.clear();
  EXPECT_EQ(Perform(module, c.operation, c.key), c.result);
  EXPECT_EQ(CallsOf(next), c.passedOn);
  EXPECT_EQ(NameOf(module, module.CurrentPool()), c.currentPool);
  EXPECT_EQ(NameOf(module, module.Models().CurrentDuration()), c.currentDuration);
  EXPECT_EQ(module.Models().Count(), c.models);
}

using S = std::vector<std::string>;
using O = Operation;

// Four models are loaded, so a count of 3 marks the cases that release one. Releasing the pause
// pool leaves "none" current: the other pool is still listed but does not take its place. Cases on
// the duration and tone models expect nothing passed on, and neither do queries about a pool the
// module holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Phon2MSegVoices,
    ::testing::Values(
        VoiceCase{"ActivatingAPoolPassesItOn", O::Activate, PoolKey, 1, S{"Activate pool"}, "pool", "duration", 4},
        VoiceCase{"ActivatingADurationModelEndsHere", O::Activate, DurationKey, 1, S{}, "pause pool", "duration", 4},
        VoiceCase{"ActivatingAnUnknownUuidPassesItOn", O::Activate, UnknownKey, 1, S{"Activate unknown"}, "pause pool",
                  "duration", 4},
        VoiceCase{"SelectingAPoolGoesOnToTheNextModule", O::SelectVoice, PoolKey, 1, S{"SelectVoice pool"}, "pool",
                  "duration", 4},
        VoiceCase{"SelectingAToneModelEndsHere", O::SelectVoice, ToneKey, 1, S{}, "pause pool", "duration", 4},
        VoiceCase{"SelectingAnUnknownEntryGoesOn", O::SelectVoice, UnknownKey, 1, S{"SelectVoice unknown"},
                  "pause pool", "duration", 4},
        VoiceCase{"ReleasingTheCurrentPoolReleasesItInTheNextModuleFirst", O::ReleaseVoice, PausePoolKey, 1,
                  S{"ReleaseVoice pause pool"}, "none", "duration", 3},
        VoiceCase{"ReleasingAnotherPoolKeepsTheCurrentOne", O::ReleaseVoice, PoolKey, 1, S{"ReleaseVoice pool"},
                  "pause pool", "duration", 3},
        VoiceCase{"ReleasingTheDurationModelLeavesNoneCurrent", O::ReleaseVoice, DurationKey, 1, S{}, "pause pool",
                  "none", 3},
        VoiceCase{"ReleasingAnUnknownEntryGoesOn", O::ReleaseVoice, UnknownKey, 1, S{"ReleaseVoice unknown"},
                  "pause pool", "duration", 4},
        VoiceCase{"TheCurrentPoolIsCurrent", O::QueryVoice, PausePoolKey, 3, S{}, "pause pool", "duration", 4},
        VoiceCase{"AnotherPoolIsLoaded", O::QueryVoice, PoolKey, 2, S{}, "pause pool", "duration", 4},
        VoiceCase{"TheCurrentToneModelIsCurrent", O::QueryVoice, ToneKey, 3, S{}, "pause pool", "duration", 4},
        VoiceCase{"AnUnknownEntryIsAskedOfTheNextModule", O::QueryVoice, UnknownKey, 0, S{"QueryVoice unknown"},
                  "pause pool", "duration", 4}),
    CaseName());

// With nothing after it, a pool's activation has nobody to take it, while
// its selection succeeds; what the module does not hold it cannot answer.
TEST(Phon2MSegModels, AtTheEndOfTheChain) {
  Phon2MSegBase module(nullptr);
  // The pool's 0 comes from the activation that nobody took, not from a failed load, as the next
  // check finds the pool current.
  EXPECT_EQ(Offer(module, PoolChunk(PoolKey) + DurationChunk(DurationKey, 600, 1000)), (std::vector<int>{0, 1}));
  EXPECT_EQ(NameOf(module, module.CurrentPool()), "pool");
  EXPECT_EQ(module.Activate(Key(PoolKey)), 0);
  EXPECT_EQ(module.SelectVoice(EntryOf(PoolKey)), 1);
  EXPECT_EQ(module.SelectVoice(EntryOf(UnknownKey)), 0);
  EXPECT_EQ(module.ReleaseVoice(EntryOf(UnknownKey)), 0);
  EXPECT_EQ(module.QueryVoice(EntryOf(UnknownKey)), 0);
  EXPECT_EQ(module.ReleaseVoice(EntryOf(PoolKey)), 1);
  EXPECT_EQ(module.CurrentPool(), nullptr);
}

TEST(Phon2MSegModels, ReleasingAPoolLeavesTheCurrentModelsInUse) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  Offer(module, PoolChunk(PoolKey, false, DurationChunk(OwnDurationKey, 300, 500)) +
                    DurationChunk(DurationKey, 600, 1000));
  // Makes sure the pool's own model is the one in use; otherwise the last check would hold without
  // any change.
  ASSERT_NE(module.Models().DurationInUse(), module.Models().CurrentDuration());
  module.ReleaseVoice(EntryOf(PoolKey));
  // Once the pool is gone, the list's current model is in use again; it was there all along but
  // overruled.
  EXPECT_EQ(NameOf(module, module.Models().DurationInUse()), "duration");
}

}  // namespace
}  // namespace snv
