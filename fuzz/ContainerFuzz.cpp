// The container reader on arbitrary bytes. Besides not crashing: a file
// that loads is written back byte for byte (stray bytes included), and its
// text form builds into the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/fonts/FontReadings.h"
#include "tools/snvfont/FontText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::VoiceReading voice;
  snv::ReadVoiceForManager(data, size, voice);

  snv::Container container;
  if (!container.LoadBytes(data, size)) return 0;
  std::vector<uint8_t> written;
  if (!snv::SerializeContainer(container.Header(), container.Root(), true, written)) std::abort();
  if (written != std::vector<uint8_t>(data, data + size)) std::abort();

  snvfont::BuildInput input{snvfont::DumpFontText(container), "fuzz.txt", ".", std::nullopt};
  if (snvfont::BuildFontText(input) != written) std::abort();
  return 0;
}
