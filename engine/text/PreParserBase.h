#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Stream.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/RuleEngine.h"
#include "engine/text/TagInterpreter.h"

namespace snv {

// Splits text into sentences of word units and turns inline tags into
// records. Each sentence goes downstream in a Send of its own: one unit per
// word, the first carrying MsgSentence, the last MsgSentenceEnd; every word
// carries the MsgWord of its span in the application's text.
class PreParserBase : public UpstreamTextBase {
 public:
  static constexpr ChunkId ChunkIdPREP = MakeChunkId("PREP");
  static constexpr uint32_t MaxUnitsInSentence = 220;
  // From this token on a comma, dash, colon or semicolon ends the sentence.
  static constexpr uint32_t LongSentenceToken = 41;
  static constexpr size_t LookAheadSize = 896;
  static constexpr int32_t SentencePause = 250;
  static constexpr int MatchLimit = 65535;

  explicit PreParserBase(Base* prev);
  ~PreParserBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;

  const ComponentList& Components() const { return components_; }
  bool SpellMode() const { return spellMode_; }
  bool NoSentencePause() const { return noSentencePause_; }

 private:
  struct InputUnit {
    const uint8_t* info;
    uint32_t infoLength;
    const uint8_t* data;
    uint32_t dataLength;
  };

  struct Token {
    bool matched = false;
    bool expansion = false;
    bool tag = false;
    uint32_t sourceLength = 1;
    std::string text;
  };

  void Apply(const Component* current);
  int ForwardWithoutRules(const uint8_t* units, uint32_t length);

  // The incoming units and the look-ahead over their texts.
  void OpenInput(const uint8_t* units, uint32_t length);
  void EnterUnits(uint32_t consumed);
  void PassUnit(const InputUnit& unit);
  void ExamineRecords(const uint8_t* info, uint32_t length, uint32_t consumed, UnitWriter& into);
  void FillLookAhead();
  void Advance(uint32_t n);
  bool AtEnd() const { return lookPos_ >= lookReal_; }
  char Current() const { return lookAhead_[lookPos_]; }

  // One sentence; true when more input follows it.
  bool TokenizeSentence();
  int SendSentence(bool moreInput);
  Token MatchToken();
  // True when the token ends the sentence.
  bool HandleToken(const Token& token);
  void HandleTagToken(const Token& token);
  void HandleWordToken(const Token& token);
  void HandleExpansionToken(const Token& token);
  bool EndsSentence(const Token& token);
  void WriteWordPosition(uint32_t sourceLength);
  void EmitWordText(std::string_view text);
  void AddWord(std::string_view text);
  void InterpretTag(std::string_view tag, bool accounting);
  void AdvanceSource(uint32_t n);
  void FlushUnit();
  void FlushPendingWord();

  ComponentList components_;
  RuleEngine rules_;
  bool hasRules_ = false;
  TagInterpreter tags_;

  // Source position accounting.
  uint32_t sourcePosition_ = 0;
  uint32_t sentenceStart_ = 0;
  uint32_t upstreamWordLength_ = 0;
  bool upstreamWordReported_ = true;

  // Modes that last across sentences and calls.
  bool spellMode_ = false;
  bool noSentencePause_ = false;

  // Per sentence.
  std::string pendingPos_;
  bool posPending_ = false;
  bool longSentence_ = false;
  uint32_t unitsInSentence_ = 0;
  uint32_t wordsInSentence_ = 0;
  uint32_t tokenCount_ = 0;
  bool wordPending_ = false;
  UnitWriter unit_;
  std::deque<std::string> wordPool_;
  Stream output_;
  Stream sentence_;

  // Input of the current call.
  std::vector<InputUnit> input_;
  size_t nextInput_ = 0;
  bool hasText_ = false;
  TextReference text_;
  uint32_t textOffset_ = 0;
  std::string lookAhead_;
  size_t lookPos_ = 0;
  size_t lookReal_ = 0;
};

}  // namespace snv
