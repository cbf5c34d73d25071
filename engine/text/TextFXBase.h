#pragma once

#include <deque>
#include <string>

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"
#include "engine/text/RuleEngine.h"

namespace snv {

// Rewrites text by the rules and the exception dictionary of its component:
// words of the parser's exception dictionary become their transcription,
// and elsewhere the "[Axiome_1]" rules may rewrite the text at each
// position. Every replacement is bracketed by MsgWord records so that word
// positions in the application's text can still be reported. Text inside
// "#" tags passes untouched.
class TextFXBase : public UpstreamTextBase {
 public:
  static constexpr ChunkId ChunkIdTXFX = MakeChunkId("TXFX");

  using UpstreamTextBase::UpstreamTextBase;
  ~TextFXBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;
  // Drops every component; not passed on.
  int UnloadAll() override;
  int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) override;
  int CountAnalyses(const char* text, int length) override;

  const ComponentList& Components() const { return components_; }
  // Whether the current component has rules to apply.
  bool HasRules() const { return hasRules_; }

 private:
  friend class TextRewriter;

  // Compiles the current component's rule text into the rule engine.
  void Apply(const Component* current);

  ComponentList components_{ChunkIdTXFX, [this](const Component* current) { Apply(current); }};
  RuleEngine rules_;
  bool hasRules_ = false;
  // Copies of the rule outputs sent in the last call; valid until the next.
  std::deque<std::string> outputs_;
};

}  // namespace snv
