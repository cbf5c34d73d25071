// CFMT as text: one feature descriptor per line, numbered from 0.
//   byte 0 shift 4 width 4      bits 4-7 of byte 0 of the feature record
#include <string>

#include "engine/text/ParserLexicon.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

// A line's place in the source is its descriptor's number, so inserting or removing a line
// renumbers those after it.
std::vector<uint8_t> CompileFeatures(const std::string& source) {
  std::vector<uint16_t> descriptors;
  for (const SourceLine& line : SourceLines(source)) {
    if (line.tokens.size() != 6 || line.tokens[0] != "byte" || line.tokens[2] != "shift" || line.tokens[4] != "width")
      throw CompileError(line.number, "expected 'byte B shift S width W'");
    const uint32_t index = ParseNumber(line.tokens[1], 255, line.number, "the byte");
    const uint32_t shift = ParseNumber(line.tokens[3], 15, line.number, "the shift");
    const uint32_t width = ParseNumber(line.tokens[5], 15, line.number, "the width");
    descriptors.push_back(
        snv::MakeDescriptor(static_cast<uint8_t>(index), static_cast<uint8_t>(shift), static_cast<uint8_t>(width)));
  }
  return snv::WriteDescriptors(descriptors);
}

std::optional<std::string> DecompileFeatures(const std::vector<uint8_t>& bytes) {
  // Refusing an empty payload also guarantees a last newline for pop_back below.
  if (bytes.empty() || bytes.size() % snv::pars::DescriptorSize != 0) return std::nullopt;
  std::string out;
  const std::vector<uint16_t> descriptors = snv::ReadDescriptors(bytes.data(), bytes.size());
  for (size_t i = 0; i < descriptors.size(); ++i) {
    const uint16_t d = descriptors[i];
    // The number after "#" is for the reader alone: Tokenize drops it as a comment, so the text
    // compiles again as it stands.
    out += "byte " + std::to_string(d & 0xFF) + " shift " + std::to_string((d >> 8) & 0x0F) + " width " +
           std::to_string(d >> 12) + "    # " + std::to_string(i) + "\n";
  }
  out.pop_back();
  return out;
}

}  // namespace

PayloadCompiler ParserFeatureCompiler() {
  return {"features", {{snv::pars::ChunkIdCFMT, snv::pars::ChunkIdPARS}}, CompileFeatures, DecompileFeatures};
}

}  // namespace snvfont
