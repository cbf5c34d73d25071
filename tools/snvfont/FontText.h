#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"

// The font text form: a container file as readable text, one chunk per line
// or block, containers nested in braces, leaves in the most readable form
// their id allows. Building the text gives back the file byte for byte.
//
//   header {
//     magic normal            # or reversed
//     type "SNV4"
//     version "0100"
//     time "202612181130"     # YYYYMMDDhhmm
//   }
//   FONT {
//     UUID guid {01234567-89AB-CDEF-0123-456789ABCDEF}
//     NAME "Anna\0"
//     FLAG u32 0x00120000
//     REQU requ PHFX {01234567-89AB-CDEF-0123-456789ABCDEF}
//   }
//   PHFX {
//     DATA [ 00 01 02 ]       # hex
//     DATA file "x.bin"       # raw bytes of a file next to the text
//     DATA textfile "x.txt"   # a text file, followed by a NUL
//   }
//   stray [ 00 00 ]           # bytes after the last chunk of a level
//
// Ids are four letters, digits or "_" as they stand, anything else quoted.
// "#" starts a comment. Typed payloads: PayloadCompiler.h.

namespace snvfont {

// A fault in the text form or a file it names: "where: what".
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string DumpFontText(const snv::Container& container);

// The text form together with the files of typed container forms (a unit
// pool's source, WAV files and mark lists), named "<stem>.<form>/..." (a
// second one "<stem>.<form>-2/...") relative to the text.
struct FontTextDump {
  std::string text;
  std::map<std::string, std::string> files;
};
FontTextDump DumpFontTextWithFiles(const snv::Container& container, const std::string& stem);

struct BuildInput {
  std::string text;
  std::string sourceName;     // for messages
  std::string baseDirectory;  // where file names in the text are looked up
  std::optional<std::string> time;  // twelve digits; replaces the header's
  bool allowFiles = true;           // false: leaves from files are refused
  // Faults a typed compiler finds in a source that compiles ("where:line:
  // column: what"): errors when strict, else kept here (when given).
  bool strict = false;
  std::vector<std::string>* warnings = nullptr;
  // When given, files are taken from here (names relative to the text)
  // instead of the disk.
  const std::map<std::string, std::string>* files = nullptr;
};

// The file's bytes; throws BuildError.
std::vector<uint8_t> BuildFontText(const BuildInput& input);

}  // namespace snvfont
