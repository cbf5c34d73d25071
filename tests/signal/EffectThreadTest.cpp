/*
 * Sends the same stereo tones through two different effect chains, first one after the other and
 * then on two threads at once. The sequential results are the reference for the parallel ones.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/signal/AudioFXBase.h"
#include "tests/signal/AudioFXUnits.h"

// Two engines' effect modules on two threads at once share nothing: each
// gives what it gives alone.

namespace snv {
namespace {

using effecttest::AudioSink;
using effecttest::PcmUnits;
using effecttest::Samples;
using effecttest::Sine;

// Engine, sink and input units are all local, so two calls running at once have no object of this
// test in common.
std::vector<effecttest::SentCall> Speak(const char* effect) {
  AudioFXBase fx(nullptr);
  AudioSink sink(&fx);
  PcmUnits in;
  in.Format(22050, 16, 2).Effect(effect).End();
  in.Pcm(effecttest::Interleave(Sine(4000, 300, 22050, 9000), Sine(4000, 450, 22050, 7000)));
  in.Finish().End();
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(fx.Process(in.Units(), in.Length()), 1);
  return sink.calls;
}

TEST(EffectThreads, TwoEnginesAtOnceGiveWhatEachGivesAlone) {
  const char* first = "CH=1:8,3,1.5,0.6,0.3;RV=1:10,0.9,0.2,0.7,0.3;";
  const char* second = "PH=1:0.7,0.8,0.4,0.5;EQ=1:3,-2,0,4,0,0,-3,1;DL=1:40,0.5,0.4;";
  std::vector<effecttest::SentCall> aloneFirst = Speak(first), aloneSecond = Speak(second);
  std::vector<effecttest::SentCall> togetherFirst, togetherSecond;
  std::thread a([&] { togetherFirst = Speak(first); });
  std::thread b([&] { togetherSecond = Speak(second); });
  // Both joins must come before the results are read, as the threads write them through
  // references.
  a.join();
  b.join();
  // Equal sizes are required first, since the loops index both vectors by the same i.
  ASSERT_EQ(togetherFirst.size(), aloneFirst.size());
  ASSERT_EQ(togetherSecond.size(), aloneSecond.size());
  for (size_t i = 0; i < aloneFirst.size(); ++i) EXPECT_EQ(togetherFirst[i].back().data, aloneFirst[i].back().data);
  for (size_t i = 0; i < aloneSecond.size(); ++i) EXPECT_EQ(togetherSecond[i].back().data, aloneSecond[i].back().data);
}

}  // namespace
}  // namespace snv
