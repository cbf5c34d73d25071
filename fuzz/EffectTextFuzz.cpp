// Effect texts on arbitrary bytes, as a preset or an inline tag brings
// them: the first byte chooses an audio format, the rest is split at NUL
// bytes into texts applied one after another (definitions and settings),
// each followed by a block of PCM through the chain; then the tails are
// asked for, the format changes (the settings merged into the definition)
// and PCM passes again. snvfont's effect form reads the same texts: what it
// compiles must dump to a source that builds back into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/signal/effects/EffectManager.h"
#include "tools/snvfont/EffectSource.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace {

struct Format {
  uint32_t bits, rate, channels;
};

// Low rates keep the lines and tables small and the runs quick; formats
// the chain cannot work on are there too.
constexpr Format Formats[] = {{16, 1000, 1}, {16, 2000, 2}, {8, 1000, 1}, {8, 3000, 2},
                              {16, 8000, 2}, {0, 0, 1},     {24, 2000, 1}, {16, 999, 2}};

std::vector<uint8_t> Pcm(uint32_t seed, size_t bytes) {
  std::vector<uint8_t> pcm(bytes);
  for (uint8_t& b : pcm) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return pcm;
}

void Run(snv::EffectManager& manager, uint32_t seed) {
  std::vector<uint8_t> pcm = Pcm(seed, 701);
  manager.ProcessPcm(pcm.data(), static_cast<uint32_t>(pcm.size()));
}

void CheckSourceRoundTrip(const std::string& text) {
  std::vector<uint8_t> data;
  try {
    data = snvfont::CompileEffectSource(text);
  } catch (const snvfont::CompileError&) {
    return;
  }
  std::optional<std::string> source = snvfont::DecompileEffectText(data);
  if (!source) return;
  if (snvfont::CompileEffectSource(*source) != data) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Format& format = Formats[data[0] % std::size(Formats)];
  const Format& next = Formats[(data[0] / std::size(Formats)) % std::size(Formats)];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  snv::EffectManager manager;
  manager.SetFormat(format.bits, format.rate, format.channels);
  size_t start = 0;
  for (int texts = 0; texts < 4 && start <= rest.size(); ++texts) {
    size_t end = rest.find('\0', start);
    if (end == std::string::npos) end = rest.size();
    std::string text = rest.substr(start, end - start);
    manager.ApplyText(text);
    Run(manager, static_cast<uint32_t>(start));
    CheckSourceRoundTrip(text);
    start = end + 1;
  }
  for (int i = 0; i < 8 && !manager.TailDone(); ++i) Run(manager, 0);
  std::string settings = manager.CurrentSettings();
  manager.SetFormat(next.bits, next.rate, next.channels);
  Run(manager, 7);
  manager.ClearState();
  Run(manager, 9);
  return 0;
}
