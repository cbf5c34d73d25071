// The ".reg" reader on arbitrary text. Besides not crashing: a text that
// reads is written in a form that reads back to the same tree, and writing
// that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/RegTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::registry::RegTree tree("HKEY_CURRENT_USER");
  std::string problem;
  if (!tree.Parse(text, problem)) {
    if (problem.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  std::string written = tree.Write();
  platform::registry::RegTree again("HKEY_CURRENT_USER");
  if (!again.Parse(written, problem)) std::abort();
  if (again.Write() != written) std::abort();
  return 0;
}
