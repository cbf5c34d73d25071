// The font text reader of snvfont on arbitrary text. A text that builds
// gives a container the reader accepts, and its dump builds into the same
// bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/PayloadCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snvfont::BuildInput input{std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", ".", std::nullopt};
  input.allowFiles = false;
  std::vector<uint8_t> bytes;
  try {
    bytes = snvfont::BuildFontText(input);
  } catch (const snvfont::BuildError&) {
    return 0;
  } catch (const snvfont::CompileError&) {
    return 0;
  }
  snv::Container container;
  if (!container.LoadBytes(bytes.data(), bytes.size())) std::abort();
  snvfont::BuildInput again{snvfont::DumpFontText(container), "dump.txt", ".", std::nullopt};
  again.allowFiles = false;
  if (snvfont::BuildFontText(again) != bytes) std::abort();
  return 0;
}
