#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/text/ParserComponents.h"
#include "engine/text/ProsodicHierarchy.h"
#include "engine/text/SentenceBuffer.h"
#include "engine/text/WordReport.h"

// One sentence through the parser, in the steps of its Process: analyse
// every word (a unit with a text reference, or a user word from its
// UserSampa record), choose the analyses, build the prosodic hierarchy, and
// write the units again with the words' records and phoneme items. Units
// that are not words, and words the lexicon cannot analyse, pass as they
// came. The buffers live in the module and are reused.

namespace snv {

struct ParserScratch {
  SentenceBuffer sentence;
  ProsodicHierarchy hierarchy;
  std::vector<long> unitWords;  // the word of each unit, -1 for none
  std::vector<uint16_t> prefix, partItems, items;
  std::vector<uint8_t> wordFeatures;
  std::string marker;
  UnitWriter writer;
  Stream output;
};

class SentenceParser {
 public:
  SentenceParser(ParserComponent& component, ParserScratch& scratch) : component_(component), scratch_(scratch) {}

  // The sentence's units with the words transcribed, in scratch.output.
  void Run(const uint8_t* units, uint32_t length);

  // One word on its own, reported.
  void Inspect(const char* text, size_t length, WordReport& report);

 private:
  void AnalyseWords(const uint8_t* units, uint32_t length);
  bool AnalyseTextWord(size_t unit, const char* text, size_t length, WordReport* report);
  bool AnalyseUserWord(size_t unit, const Record& userSampa);
  void AddAnalyses();
  void BuildHierarchy();
  void EmitUnits(const uint8_t* units, uint32_t length);
  void EmitWord(const UnitReader& unit, size_t word);
  void BuildItems(size_t word);
  void TraceWord(size_t word) const;

  ParserComponent& component_;
  ParserScratch& scratch_;
};

}  // namespace snv
