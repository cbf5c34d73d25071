/*
 * Checks the duration and tone model classes below the level of whole modules. One parameterised
 * suite follows the class records through their bases and creates an object from each record, so
 * that names, factories and kind checks must agree. A second one loads a tone model from a chunk,
 * with either payload left out in turn, and stores it again. The last test runs a tone program
 * over a small utterance and follows its target from the feature model into the segment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Status.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/framework/Microsegments.h"
#include "engine/prosody/ToneModel.h"
#include "engine/prosody/ToneTarget.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Utterance.h"

namespace snv {
namespace {

using prosodytest::CaseName;
using prosodytest::DestroyModel;
using prosodytest::Make;
using prosodytest::Owned;
using prosodytest::Utterance;

// One class with the answers its record must give. The order of kinds matters, as it is compared
// with the chain found by walking the base pointers from the class itself upwards.
struct ClassCase {
  const char* name;
  const ClassRecord* record;
  std::vector<std::string> kinds;  // its own name, then its bases
  const char* notAKind;
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages; without
// it the parameter would appear as raw bytes.
void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.name; }

class ModelClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ModelClasses, RecordsFactoriesAndKinds) {
  const ClassCase& c = GetParam();
  std::vector<std::string> chain;
  for (const ClassRecord* r = c.record; r != nullptr; r = r->base) chain.push_back(r->name);
  EXPECT_EQ(chain, c.kinds);
  // The object is released through Destroy() by the deleter, not by a plain delete, just as for
  // the other model objects in these tests.
  std::unique_ptr<CMSegObject, DestroyModel> object(CreateObject(c.record));
  ASSERT_NE(object, nullptr);
  // The factory must create the very class its record describes. A derived class that inherited
  // its base's factory or record would fail here.
  EXPECT_EQ(object->GetClassRecord(), c.record);
  for (const std::string& kind : c.kinds) EXPECT_TRUE(object->IsKindOf(kind)) << kind;
  // For "snv::CMSegToBi" the name tested is its own derived class, which shows that the kind
  // relation runs only from derived to base.
  EXPECT_FALSE(object->IsKindOf(c.notAKind));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelClasses,
    ::testing::Values(
        ClassCase{"Duration", &CMSegDuration::classRecord, {"snv::CMSegDuration", "CMSegObject"}, "snv::CMSegToBi"},
        ClassCase{"EngineDuration",
                  &CMSegEngineDuration::classRecord,
                  {"snv::CMSegEngineDuration", "snv::CMSegDuration", "CMSegObject"},
                  "snv::CMSegEngineToBi"},
        ClassCase{"ToBi", &CMSegToBi::classRecord, {"snv::CMSegToBi", "CMSegObject"}, "snv::CMSegEngineToBi"},
        ClassCase{"EngineToBi",
                  &CMSegEngineToBi::classRecord,
                  {"snv::CMSegEngineToBi", "snv::CMSegToBi", "CMSegObject"},
                  "snv::CMSegDuration"}),
    CaseName());

// A leaf without data has a null pointer, which becomes an empty vector instead of a range built
// from null.
std::vector<uint8_t> Payload(const ChunkNode& leaf) {
  const Stream& data = leaf.Data();
  return data.Data() != nullptr ? std::vector<uint8_t>(data.Data(), data.Data() + data.Length()) : std::vector<uint8_t>();
}

// The two flags choose which payload chunks are present; result is what Load must return for that
// choice.
struct ToneLoadCase {
  const char* name;
  bool withJump, withCode;
  int result;
};

void PrintTo(const ToneLoadCase& c, std::ostream* out) { *out << c.name; }

class ToneModelLoad : public ::testing::TestWithParam<ToneLoadCase> {};

TEST_P(ToneModelLoad, CopiesBothPayloads) {
  const ToneLoadCase& c = GetParam();
  ChunkNode chunk(MakeChunkId("TOBI"), true);
  chunk.AddChild(MakeChunkId("UUID"))->SetData("0123456789abcdef", 16);
  const uint8_t jump[] = {0xA0, 0, 0, 0, 1, 0, 0, 0, 9};  // a stray byte after the entry
  const uint8_t code[] = {0, 0, 0, 0x30, 7, 7};
  // CODE is added before JUMP, the reverse of the order Store uses, so Load has to find its chunks
  // by their ids and not by position.
  if (c.withCode) chunk.AddChild(CMSegToBi::ChunkIdCODE)->SetData(code, sizeof code);
  if (c.withJump) chunk.AddChild(CMSegToBi::ChunkIdJUMP)->SetData(jump, sizeof jump);
  Owned<CMSegToBi> model = Make<CMSegToBi>();
  // A value that is neither status makes sure Load writes one itself, on success as well as on
  // failure.
  lastStatus = 1234;
  EXPECT_EQ(model->Load(chunk), c.result);
  EXPECT_EQ(lastStatus, c.result == 1 ? StatusOk : StatusBadData);
  if (c.result == 0) return;
  // All nine bytes must come back, so the stray one is neither trimmed nor a reason to refuse the
  // payload.
  EXPECT_EQ(model->JumpBytes(), std::vector<uint8_t>(jump, jump + sizeof jump));
  EXPECT_EQ(model->CodeBytes(), std::vector<uint8_t>(code, code + sizeof code));
  ChunkNode stored(MakeChunkId("TOBI"), true);
  ASSERT_EQ(model->Store(stored), 1);
  // Only the two payloads are stored. The UUID chunk of the source is not among them, so whoever
  // stores a model has to add it separately.
  ASSERT_EQ(stored.ChildCount(), 2u);
  const ChunkNode* first = stored.Child(0);
  const ChunkNode* second = stored.Child(1);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(first->Id(), CMSegToBi::ChunkIdJUMP);
  EXPECT_EQ(second->Id(), CMSegToBi::ChunkIdCODE);
  EXPECT_EQ(Payload(*first), model->JumpBytes());
  EXPECT_EQ(Payload(*second), model->CodeBytes());
}

INSTANTIATE_TEST_SUITE_P(Cases, ToneModelLoad,
                         ::testing::Values(ToneLoadCase{"JumpAndCode", true, true, 1},
                                           ToneLoadCase{"WithoutJump", false, true, 0},
                                           ToneLoadCase{"WithoutCode", true, false, 0}),
                         CaseName());

TEST(ToneModel, RunsItsProgramAndFinishes) {
  Utterance u;
  u.Word("h a");
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), nullptr);
  // Segment 2 needs an entry before the program runs, because that entry is where the finished
  // tone is read at the end of the test.
  model.AddEntry(2, 0, 127, 'a', 500, 1);
  model.BuildSyllableTable();
  // target (~0).0,H(20),syllable(0),0,100 for H*; the presets put ~0 on the word.
  const std::vector<uint8_t> jump = {0xA0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> code = {0x00, 0x08, 0x00, 0x80, 0x00, 0x05, 0x50, 0x10, 0x00, 0x00, 0x00, 0x30};
  Owned<CMSegToBi> tones = Make<CMSegToBi>();
  tones->SetProgram(jump, code);
  ASSERT_EQ(model.PrepareToneRun(0, 0x00A0), 1);
  EXPECT_EQ(tones->Run(model), 1);
  // Feature 3 of the syllable is the number of its targets. It is asserted before target 0 is
  // read, so a program that set nothing stops the test here.
  ASSERT_EQ(model.GetSyllableFeature(0, 3), 1);
  EXPECT_EQ(model.GetToneTarget(0, 0), tone_target::Make(1, 20, 0, 0, 100, 0));
  EXPECT_EQ(tones->Finish(model), 1);
  // Run leaves the target with the syllable; after Finish the segment's entry carries it too,
  // reduced to the tone and its value of 20.
  EXPECT_EQ(model.Segment(2).entries[0].tone1, tone_field::Make(1, 20));
}

}  // namespace
}  // namespace snv
