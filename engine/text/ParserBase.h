#pragma once

#include <string>

#include "engine/framework/Base.h"
#include "engine/text/ExceptionDictionary.h"
#include "engine/text/ParserComponents.h"
#include "engine/text/ParserFormat.h"
#include "engine/text/SentenceParser.h"
#include "engine/text/WordReport.h"

namespace snv {

// Analyses the words of each sentence with the parser data of its current
// component and transcribes them into phoneme items, with the records of
// the prosodic hierarchy. It answers the character classes of the chain
// from its data, the rule engine's word queries, and gives TextFX the
// exception dictionary (the user's "user.dic").
class ParserBase : public Base {
 public:
  static constexpr ChunkId ChunkIdPARS = pars::ChunkIdPARS;

  explicit ParserBase(Base* prev);
  ~ParserBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;
  const ExceptionDictionary* GetParserData() override;

  int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) override;
  int CountAnalyses(const char* text, int length) override;
  bool IsSpace(uint8_t c) override;
  bool IsDigit(uint8_t c) override;
  bool IsAlpha(uint8_t c) override;
  bool IsAlnum(uint8_t c) override;
  bool IsPunct(uint8_t c) override;
  bool IsUpper(uint8_t c) override;
  bool IsLower(uint8_t c) override;
  int CompareNoCase(const char* a, const char* b) override;
  int CompareNoCaseN(const char* a, const char* b, int n) override;
  uint8_t MapChar(uint8_t c) override;

  // Where "user.dic" is looked for: the engine's data directory. It is read
  // again whenever a component becomes current.
  void SetDataDirectory(const std::string& directory);

  // What the current component makes of one word on its own; 0 without a
  // component that can analyse.
  int InspectWord(const char* text, size_t length, WordReport& report);

  const ParserComponents& Components() const { return components_; }

 private:
  void Apply(ParserComponent* current);
  // The current component when it can analyse.
  ParserComponent* Analysing();
  // The character tables of the current component; nullptr when none has them.
  const ParserForm* Tables() const;
  // The longest analysed beginning of the text: its length, 0 for none.
  size_t LongestBeginning(const char* text, int length, const Analysis** best);

  ParserComponents components_;
  ExceptionDictionary dictionary_;
  std::string dataDirectory_;
  ParserScratch scratch_;
};

}  // namespace snv
