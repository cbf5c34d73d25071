/*
 * Forwards whole-file writing and reading to the shared tools functions; a read that throws
 * std::runtime_error becomes nullopt, while write errors reach the caller.
 */
#include "tools/snvfont/OutputFile.h"

#include <stdexcept>

#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"

namespace snvfont {

void WriteOutputFile(const std::string& path, std::string_view bytes) { tools::WriteWholeFile(path, bytes); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  try {
    return tools::ReadInputFile(path);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace snvfont
