// Word analysis over the parser font of the tests: the input is a sentence,
// words at blanks and line ends ("~SAMPA;POS" a user word), each analysed,
// transcribed, inspected and asked about.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ParserFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Loaded once: the parser keeps nothing from one sentence to the next.
  static std::unique_ptr<snv::Container> font = fuzz::ParserFixtureFont();
  static snv::ParserBase parser(nullptr);
  static fuzz::Reader reader(&parser);
  static const int loaded = parser.LoadChunk(fuzz::ParserChunk(*font));
  if (loaded != 1) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Exercise(parser, fuzz::Sentence(text));
  parser.CountAnalyses(text.data(), static_cast<int>(text.size()));
  return 0;
}
