// Each audio effect, and the chain of all eight, over one second of 16-bit
// stereo audio at 44100 Hz as AudioFXBase runs it; and what building a
// chain from a definition costs (its lines and oscillator tables).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/signal/effects/EffectManager.h"

namespace snv {
namespace {

// Times an effect chain built from a definition string, either processing one second of audio or
// being built anew. The benchmark argument, 0 to 8, indexes Definitions and Names alike, so both
// arrays must keep the same order and cover the registered range. Both benchmarks set the format
// before they apply the text. Speech supplies the input, which is generated once and copied back
// before each timed call.
constexpr uint32_t Rate = 44100;

// The definitions by benchmark argument.
constexpr const char* Definitions[] = {
    "CH=1:12,3,1.5,0.6,0.3;",
    "RV=1:20,0.9995,0.0005,0.5,0.25;",
    "GA=1:-6;",
    "SH=1:4,-3;",
    "EQ=1:3,-2,1,0,2,-1,4,-3;",
    "DL=1:250,0.5,0.3;",
    "PH=1:0.7,0.8,0.4,0.5;",
    "BA=1:-0.5;",
    "CH=1:12,3,1.5,0.6,0.3;RV=1:20,0.9995,0.0005,0.5,0.25;GA=1:-6;SH=1:4,-3;EQ=1:3,-2,1,0,2,-1,4,-3;"
    "DL=1:250,0.5,0.3;PH=1:0.7,0.8,0.4,0.5;BA=1:-0.5;",
};
constexpr const char* Names[] = {"Chorus", "Reverb", "Gain", "Shelf", "Equaliser", "Delay", "Phaser", "Balance", "AllEight"};

// Left is a 180 Hz tone whose level follows a 3 Hz sine, right a steady 260 Hz tone. A frame takes
// four bytes, left sample first.
std::vector<uint8_t> Speech(size_t frames) {
  std::vector<uint8_t> pcm(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / Rate;
    auto left = static_cast<int16_t>(9000 * std::sin(2 * 3.14159265 * 180 * t) * std::sin(2 * 3.14159265 * 3 * t));
    auto right = static_cast<int16_t>(7000 * std::sin(2 * 3.14159265 * 260 * t));
    for (int c = 0; c < 2; ++c) {
      // The unsigned cast makes the shift yield the plain high byte: -2 becomes 0xFFFE and is
      // stored as FE, FF.
      auto u = static_cast<uint16_t>(c == 0 ? left : right);
      pcm[i * 4 + c * 2] = static_cast<uint8_t>(u & 0xFF);
      pcm[i * 4 + c * 2 + 1] = static_cast<uint8_t>(u >> 8);
    }
  }
  return pcm;
}

void BM_EffectOneSecond(benchmark::State& state) {
  EffectManager manager;
  manager.SetFormat(16, Rate, 2);
  manager.ApplyText(Definitions[state.range(0)]);
  const std::vector<uint8_t> speech = Speech(Rate);
  std::vector<uint8_t> pcm(speech.size());
  for (auto _ : state) {
    // ProcessPcm gets a writable buffer, so the input is restored for each iteration, with the
    // copy kept out of the timing.
    state.PauseTiming();
    pcm = speech;
    state.ResumeTiming();
    manager.ProcessPcm(pcm.data(), static_cast<uint32_t>(pcm.size()));
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetLabel(Names[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(speech.size()));
  // An iteration covers one second of audio, so iterations per second is the multiple of real
  // time: 500 iterations in 2 s give 250.
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EffectOneSecond)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void BM_BuildChain(benchmark::State& state) {
  EffectManager manager;
  manager.SetFormat(16, Rate, 2);
  for (auto _ : state) {
    manager.ApplyText(Definitions[state.range(0)]);
    benchmark::DoNotOptimize(manager.Chain());
  }
  state.SetLabel(Names[state.range(0)]);
}
BENCHMARK(BM_BuildChain)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snv
