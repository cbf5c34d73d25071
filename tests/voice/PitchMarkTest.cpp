#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/voice/VoiceSource.h"
#include "voices/german/acoustics/SignalMeasures.h"
#include "voices/german/acoustics/VoicedPhase.h"

namespace german {
namespace {

// The period starts of the phase counter, worked out independently: after
// k voiced samples since the last silence the counter holds
// 0x7FFFFFFF + k * increment (mod 2^32), and a period begins at every k
// where that value passes 2^31 (mod 2^32).
std::vector<size_t> ExpectedStarts(const std::vector<SampleSource>& sources, uint64_t increment) {
  std::vector<size_t> starts;
  uint64_t k = 0;
  auto crossings = [&](uint64_t n) { return (0x7FFFFFFFull + n * increment + 0x80000000ull) >> 32; };
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == SampleSource::Silence) k = 0;
    if (sources[i] != SampleSource::Voiced) continue;
    ++k;
    if (crossings(k) > crossings(k - 1)) starts.push_back(i);
  }
  return starts;
}

TEST(VoicedPhase, FindsEveryPeriodStartOfASyntheticSource) {
  std::vector<SampleSource> sources;
  auto run = [&](SampleSource s, int n) { sources.insert(sources.end(), static_cast<size_t>(n), s); };
  run(SampleSource::Silence, 50);
  run(SampleSource::Voiced, 700);   // begins a period at once
  run(SampleSource::Unvoiced, 90);  // holds the phase
  run(SampleSource::Voiced, 333);
  run(SampleSource::Silence, 20);   // resets it
  run(SampleSource::Voiced, 250);
  VoicedPhase phase(190, 22050);
  std::vector<size_t> starts;
  for (size_t i = 0; i < sources.size(); ++i)
    if (phase.Next(sources[i])) starts.push_back(i);
  EXPECT_EQ(starts, ExpectedStarts(sources, phase.Increment()));
  ASSERT_GE(starts.size(), 3u);
  EXPECT_EQ(starts[0], 50u);
  EXPECT_EQ(std::count(starts.begin(), starts.end(), 50u + 700 + 90 + 333 + 20), 1) << "voicing after silence";
  EXPECT_NEAR(phase.PeriodSamples(), 22050.0 / 190, 0.1);
}

// Mean magnitude of the signal at the marks moved by `shift` samples.
double MeanAtMarks(const std::vector<int16_t>& x, const std::vector<uint32_t>& marks, int shift) {
  double sum = 0;
  for (uint32_t m : marks) sum += std::abs(x[static_cast<size_t>(static_cast<int>(m) + shift)]);
  return sum / static_cast<double>(marks.size());
}

// The library's voiced source sums harmonics whose phases all pass through
// zero at a period start: the signal is nearly silent exactly there and
// louder a few samples either way.
TEST(PitchMarks, LieOnThePeriodStartsOfRealSpeech) {
  Utterance u = test::Source().Speak("[[_:|t|'A:|l|a|m|_:]]");
  ASSERT_GT(u.periodStarts.size(), 30u);
  std::vector<uint32_t> steady;
  for (size_t k = 1; k + 1 < u.periodStarts.size(); ++k) {
    uint32_t length = u.periodStarts[k + 1] - u.periodStarts[k];
    if (u.periodStarts[k] - u.periodStarts[k - 1] < 120) {
      EXPECT_TRUE(length == 116 || length == 117 || length > 150) << "at " << u.periodStarts[k];
      if (length < 120 && u.periodStarts[k] > 20) steady.push_back(u.periodStarts[k]);
    }
  }
  ASSERT_GT(steady.size(), 20u);
  double overall = 0;
  for (uint32_t m : steady) overall += Rms(u.samples, m, m + 116);
  overall /= static_cast<double>(steady.size());
  const double atMarks = MeanAtMarks(u.samples, steady, 0);
  std::printf("|x| at the marks %.0f, RMS of the periods %.0f\n", atMarks, overall);
  EXPECT_LT(atMarks, 0.2 * overall);
  for (int shift : {-12, -8, -5, 5, 8, 12}) EXPECT_GT(MeanAtMarks(u.samples, steady, shift), 1.5 * atMarks) << shift;
}

TEST(PitchMarks, PitchIsConstantBySignalAutocorrelation) {
  Utterance u = test::Source().Speak("[[_:|t|'A:|t|_:]]");
  ASSERT_GT(u.periodStarts.size(), 20u);
  const size_t from = u.periodStarts[5], to = u.periodStarts[15];
  int bestLag = 0;
  double best = -1e300;
  for (int lag = 90; lag <= 140; ++lag) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(u.samples[i]) * u.samples[i + static_cast<size_t>(lag)];
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  EXPECT_NEAR(bestLag, u.periodSamples, 1.0);
}

// A voiced unit of the build: marks ascending inside it, one sample from
// either end, every interior period one pitch period long (or a filled gap).
TEST(PitchMarks, ThoseOfABuiltUnitAreItsPeriodStarts) {
  const HalfUnit* unit = nullptr;
  for (const HalfUnit& u : test::Built().units)
    if (u.unitClass == 1 && u.left == 't' && u.right == 0x95) unit = &u;
  ASSERT_NE(unit, nullptr) << "no unit t-A";
  ASSERT_EQ(unit->kind, UnitKind::Voiced);
  ASSERT_GT(unit->marks.size(), 5u);
  EXPECT_EQ(unit->marks.back(), unit->samples.size() - 1);
  for (size_t i = 1; i < unit->marks.size(); ++i) {
    int length = unit->marks[i] - unit->marks[i - 1];
    EXPECT_TRUE(length == 116 || length == 117) << "period " << i << " is " << length;
  }
  double sumAt = 0, sumRms = 0;
  for (size_t i = 0; i + 1 < unit->marks.size(); ++i) {
    sumAt += std::abs(unit->samples[unit->marks[i]]);
    sumRms += Rms(unit->samples, unit->marks[i], unit->marks[i + 1]);
  }
  EXPECT_LT(sumAt, 0.2 * sumRms);
}

}  // namespace
}  // namespace german
