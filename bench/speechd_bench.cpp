#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/enginehost/SsmlReader.h"
#include "tools/enginehost/Utf16.h"
#include "tools/sd_sonvel/AudioDelivery.h"

namespace {

// A screen reader's long document: sentences with marks of the server's
// own between them, prosody and a spelled word. Characters read per second.
void BM_ReadSsml(benchmark::State& state) {
  std::string ssml = "<speak>";
  for (int i = 0; i < state.range(0); ++i) {
    ssml += "Das ist der Satz <prosody rate=\"fast\">Nummer</prosody> <say-as interpret-as=\"characters\">ABC</say-as>"
            " mit &amp; Zeichen.<mark name=\"__spd_" + std::to_string(i) + "\"/> ";
  }
  ssml += "</speak>";
  sonvel::Utf16String document = sonvel::Utf16FromUtf8(ssml);
  for (auto _ : state) {
    std::vector<sonvel::SsmlPassage> passages = sonvel::ReadSsml(document, sonvel::DefaultSpeakState());
    benchmark::DoNotOptimize(passages.front().fragments.Head());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_ReadSsml)->Arg(10)->Arg(1000);

class CountingSink final : public sonvel::module::MessageSink {
 public:
  void Send(std::string_view message) override { bytes += message.size(); }
  size_t bytes = 0;
};

// A minute of the engine's 44.1 kHz stereo audio, written as the worker
// writes it, into 705 blocks with their marks. Audio bytes per second.
void BM_AudioBlocks(benchmark::State& state) {
  constexpr uint32_t kRate = 44100;
  const std::vector<int16_t> part(static_cast<size_t>(state.range(0)) * 2, 0x0A7D);
  const size_t parts = kRate * 60 / static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    CountingSink sink;
    sonvel::module::AudioDelivery delivery(sink, {kRate, 16, 2});
    for (size_t i = 0; i < parts; ++i) delivery.Audio(part.data(), part.size() * sizeof(int16_t));
    delivery.Finish();
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(parts * part.size() * sizeof(int16_t)));
}
BENCHMARK(BM_AudioBlocks)->Arg(441)->Arg(16384);

}  // namespace
