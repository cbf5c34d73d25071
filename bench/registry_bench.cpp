// The registry's cost per call: every change reads, parses and rewrites its
// root's file, so it grows with the file; a query reads and parses it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/Registry.h"

namespace {

namespace reg = platform::registry;

// A registry directory of its own holding `tokens` voice tokens.
class BenchRegistry {
 public:
  explicit BenchRegistry(int tokens) {
    char pattern[] = "/tmp/sonvel-bench-registry-XXXXXX";
    directory_ = mkdtemp(pattern);
    setenv("SONVEL_REGISTRY", directory_.c_str(), 1);
    for (int i = 0; i < tokens; ++i) {
      reg::Key attributes;
      attributes.Create(reg::Root::LocalMachine, "Tokens\\Voice " + std::to_string(i) + "\\Attributes");
      attributes.SetString("Name", "Voice " + std::to_string(i));
      attributes.SetString("Vendor", "Tervane");
    }
  }
  ~BenchRegistry() {
    unsetenv("SONVEL_REGISTRY");
    std::filesystem::remove_all(directory_);
  }

 private:
  std::string directory_;
};

void BM_RegistrySetString(benchmark::State& state) {
  BenchRegistry registry(static_cast<int>(state.range(0)));
  reg::Key key;
  key.Create(reg::Root::LocalMachine, "Tokens\\Voice 0");
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(key.SetString("Counter", std::to_string(n++)));
}
BENCHMARK(BM_RegistrySetString)->Arg(1)->Arg(10)->Arg(100);

void BM_RegistryQueryString(benchmark::State& state) {
  BenchRegistry registry(static_cast<int>(state.range(0)));
  reg::Key key;
  key.Open(reg::Root::LocalMachine, "Tokens\\Voice 0\\Attributes");
  std::string value;
  for (auto _ : state) benchmark::DoNotOptimize(key.QueryString("Name", value));
}
BENCHMARK(BM_RegistryQueryString)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
