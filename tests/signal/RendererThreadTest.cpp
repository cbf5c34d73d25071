#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/signal/SegmentRenderer.h"
#include "tests/signal/RenderFixtures.h"

namespace snv {
namespace {

using signaltest::CollectingSink;
using signaltest::Sine;
using signaltest::TestSegment;

// One rough voiced segment rendered from scratch, as every job renders its
// own clone.
std::vector<int> RenderRough(RenderContext& context) {
  TestSegment test(Sine(2000, 100, 12000), {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}, 16000);
  test.segment.pitchStart = 1200;
  test.segment.pitchEnd = 1500;
  test.segment.volumeEnd = -40;
  test.segment.targetDuration = 3000;
  test.segment.roughness = 800;
  CollectingSink sink(context);
  if (!RenderPcmSegment(test.segment, sink, nullptr)) return {};
  return sink.Samples16();
}

// Engines on several threads each render with their own context (jitter
// cursor and buffers): they share nothing that changes, so each gets what
// one engine alone gets.
TEST(RendererThreads, EnginesOnSeveralThreadsRenderAsOneAlone) {
  RenderContext alone;
  const std::vector<int> expected = RenderRough(alone);
  ASSERT_FALSE(expected.empty());

  constexpr int threads = 4;
  constexpr int rounds = 20;
  std::vector<int> mismatches(threads, 0);
  std::vector<std::thread> engines;
  for (int t = 0; t < threads; ++t) {
    engines.emplace_back([&, t] {
      RenderContext context;
      for (int i = 0; i < rounds; ++i) {
        if (RenderRough(context) != expected) ++mismatches[static_cast<size_t>(t)];
      }
    });
  }
  for (std::thread& engine : engines) engine.join();
  EXPECT_EQ(mismatches, std::vector<int>(threads, 0));
}

}  // namespace
}  // namespace snv
