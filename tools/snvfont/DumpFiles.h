#pragma once

#include <string>

#include "tools/snvfont/FontText.h"

// Writing a dump with the side files of its typed forms: the folders are
// made complete beside the text first and then put in place of any earlier
// ones, the text last, so that a failure leaves the earlier dump as it was.

namespace snvfont {

// Throws std::runtime_error naming the file that could not be written.
void WriteDumpWithFiles(const std::string& output, const FontTextDump& dump);

}  // namespace snvfont
