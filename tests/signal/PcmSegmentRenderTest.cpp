/*
 * Follows a segment from a loaded pool to rendered samples. Each test clones the pool's segment,
 * sets the clone up, renders it into a sink that collects the blocks, and then inspects both the
 * sink and the state left in the clone. The pool's own segment serves only as the source. The
 * expected numbers come from the fixture's fixed period, so its constants and the checks have to
 * change together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/prosody/ModelPtr.h"
#include "engine/signal/PcmPool.h"
#include "engine/signal/PcmSegment.h"
#include "engine/signal/SegmentRenderer.h"
#include "tests/prosody/FakeUnitView.h"
#include "tests/signal/PcmChunks.h"
#include "tests/signal/RenderFixtures.h"

namespace snv {
namespace {

using namespace pooltest;
using signaltest::CollectingSink;
using signaltest::MeasuredPeriod;
using signaltest::PulseTrain;

// A pool as a font holds it: one voiced segment of twelve pulses at 22050 Hz
// (periods of 220 samples) with a mark at every pulse.
struct VoicedPool {
  static constexpr int Period = 220;
  static constexpr int Periods = 12;

  VoicedPool() {
    const uint8_t a = Ph("a");
    AddFullHeader(mseg);
    Leaf(mseg, "TAB0", Tab0(1, {{{a, a, 0}}}, {}));
    Pcm0Fields f;
    f.end = f.sampleCount = Period * Periods;
    f.rate = 22050;
    // Marks start at the second pulse, because the beginning of the segment already bounds the
    // first period: marks at 220 to 2420 divide the 2640 samples into 12 periods.
    for (int k = 1; k < Periods; ++k) f.marks.push_back(static_cast<uint16_t>(k * Period));
    AddPcmUnit(mseg, f);
    std::vector<uint8_t> samples = Linear16Bytes(PulseTrain(Period, Periods, 1000.0 / 22050));
    Leaf(mseg, "WAV0", Wav0(static_cast<uint32_t>(samples.size()), samples));
    pool.reset(new CpcmMSegPool());
    // A constructor cannot use ASSERT, so the outcome is kept for the test to check before it
    // calls Segment(), which dereferences slot 0 unconditionally.
    loaded = pool->Prepare(&CpcmMSegSegment::classRecord, nullptr, nullptr) && pool->Load(mseg);
  }

  CpcmMSegSegment& Segment() const { return static_cast<CpcmMSegSegment&>(*pool->Unit(0)); }

  ChunkNode mseg{MakeChunkId("MSEG"), true};
  ModelPtr<CpcmMSegPool> pool;
  bool loaded = false;
};

// The job's way through a segment: a clone, parametrised and converted to
// the output format, rendered through a sink, its remainder read back.
TEST(PcmSegmentRenderTest, AClonedSegmentOfALoadedPoolRendersAtTheJobsPitchAndDuration) {
  VoicedPool voiced;
  ASSERT_TRUE(voiced.loaded);
  ModelPtr<CpcmMSegSegment> clone(static_cast<CpcmMSegSegment*>(voiced.Segment().CloneInto(nullptr)));
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->SetStereo(1), 1);
  ASSERT_EQ(clone->SetSpeed(100), 1);
  ASSERT_EQ(clone->SetRoughness(0), 1);
  // Doubling the rate also doubles the recorded period, from 220 to 440 samples. The limits below
  // are therefore counted in output frames at 44100 Hz.
  ASSERT_EQ(clone->Convert(44100, Linear16), 1);
  ASSERT_EQ(clone->SetPitchRange(1500, CMSegSegment::KeepPitchEnd), 1);
  ASSERT_EQ(clone->SetVolumeRange(0, CMSegSegment::KeepVolumeEnd), 1);
  ASSERT_EQ(clone->SetTargetDuration(3000), 1);

  RenderContext context;
  CollectingSink sink(context);
  int pending = 0;
  ASSERT_EQ(clone->Render(sink, &pending), 1);
  EXPECT_EQ(lastStatus, StatusOk);
  EXPECT_EQ(sink.contexts.front(), &pending);

  // Stereo: the two channels of every frame agree.
  std::vector<int> frames = sink.Samples16();
  ASSERT_EQ(frames.size() % 2, 0u);
  std::vector<int> left;
  for (size_t i = 0; i < frames.size(); i += 2) {
    ASSERT_EQ(frames[i], frames[i + 1]);
    left.push_back(frames[i]);
  }
  // Pitch is given in tenths of a hertz, so 1500 is 150 Hz and the period is 294 frames. Duration
  // is in tenths of a millisecond, so 3000 is 0.3 s or 13230 frames.
  const int period = 441000 / 1500;
  const int target = 3000 * 44100 / 10000;
  // Output is made of whole periods and cannot hit the target exactly, so 440 frames of difference
  // are allowed.
  EXPECT_LT(std::abs(static_cast<int>(left.size()) - target), 2 * VoicedPool::Period);
  // The same 440 frames are cut from both ends, so that the pitch is measured away from the edges.
  std::vector<int> interior(left.begin() + 2 * VoicedPool::Period, left.end() - 2 * VoicedPool::Period);
  EXPECT_NEAR(MeasuredPeriod(interior, 44100), period, 1);

  int produced = static_cast<int>(left.size()) * 10000 / 44100;
  // The remainder is what was asked for minus what was produced, in the same tenths of a
  // millisecond. It is negative when the render ran long.
  EXPECT_EQ(clone->DurationRemainder(), 3000 - produced);
  ASSERT_EQ(clone->Periods().size(), size_t{VoicedPool::Periods});
  for (const PcmPeriod& p : clone->Periods()) EXPECT_EQ(p.segment, nullptr) << "no reference outlives the render";
  EXPECT_TRUE(voiced.Segment().Periods().empty()) << "the pool's segment is never rendered itself";
}

TEST(PcmSegmentRenderTest, AtNaturalLengthTheSegmentPlaysAsRecordedAndKeepsTheNaturalDuration) {
  VoicedPool voiced;
  ASSERT_TRUE(voiced.loaded);
  ModelPtr<CpcmMSegSegment> clone(static_cast<CpcmMSegSegment*>(voiced.Segment().CloneInto(nullptr)));
  clone->Hints().flags = PcmSegmentHints::NaturalLength;
  // The request for 1 ms must lose to the NaturalLength flag.
  ASSERT_EQ(clone->SetTargetDuration(10), 1);
  RenderContext context;
  CollectingSink sink(context);
  ASSERT_EQ(clone->Render(sink, nullptr), 1);
  EXPECT_EQ(sink.Samples16(), signaltest::Ints(PulseTrain(VoicedPool::Period, VoicedPool::Periods, 1000.0 / 22050), 0,
                                               VoicedPool::Period * VoicedPool::Periods));
  // The natural duration replaces the requested one: 2640 * 10000 / 22050 truncates to 1197. With
  // nothing left over, the remainder is 0.
  EXPECT_EQ(clone->TargetDuration(), VoicedPool::Period * VoicedPool::Periods * 10000 / 22050);
  EXPECT_EQ(clone->DurationRemainder(), 0);
}

TEST(PcmSegmentRenderTest, AStorageFormatIsNotRendered) {
  VoicedPool voiced;
  ASSERT_TRUE(voiced.loaded);
  ModelPtr<CpcmMSegSegment> clone(static_cast<CpcmMSegSegment*>(voiced.Segment().CloneInto(nullptr)));
  ASSERT_EQ(clone->Attach(), 1);
  // A-law can be held by a segment but has to be converted before rendering. One byte is one
  // sample here, so the segment is not empty and the format is what gets refused.
  ASSERT_EQ(clone->SetSamples(std::vector<uint8_t>(100, 0xD5).data(), 100, 22050, ALaw), 1);
  ASSERT_EQ(clone->SetTargetDuration(100), 1);
  RenderContext context;
  CollectingSink sink(context);
  EXPECT_EQ(clone->Render(sink, nullptr), 0);
  EXPECT_EQ(lastStatus, StatusBadArgument);
  // The refusal comes before any block reaches the sink.
  EXPECT_TRUE(sink.blocks.empty());
}

}  // namespace
}  // namespace snv
