// The setup script reader (the profile rules) on arbitrary text. Besides
// not crashing: a file written from what was read reads back to the same
// text, and the fields, variables, numbers and switches of every value
// parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/core/CommandLine.h"
#include "setup/core/ProfileFile.h"
#include "setup/core/RegistryLines.h"
#include "setup/core/ScriptText.h"
#include "setup/core/Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = snvsetup::ScriptTextAsUtf8(std::string(reinterpret_cast<const char*>(data), size));
  snvsetup::ProfileFile file;
  file.Parse(text);
  std::string written = file.Text();
  snvsetup::ProfileFile again;
  again.Parse(written);
  if (again.Text() != written) std::abort();

  snvsetup::Variables variables{"C:\\DEST", "C:\\SRC", "C:\\DEST\\Log.inf", "s", "f", "C:\\WINDOWS\\Setup.exe"};
  for (const std::string& section : file.SectionNames()) {
    for (const snvsetup::ProfileLine& line : file.Lines(section)) {
      for (const std::string& field : snvsetup::SplitFields(line.value)) {
        snvsetup::Expand(field, variables);
        uint32_t number = 0;
        snvsetup::ParseDwordData(field, number);
        snvsetup::SplitFields(field, ';');
      }
      file.GetNumber(section, line.key, 0);
      snvsetup::ParseCommandLine(std::string_view(line.value));
    }
  }
  return 0;
}
