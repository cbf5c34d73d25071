#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/text/RuleEngine.h"

namespace snv {

// Rewrites the pronunciation of every word by the "[Axiome_1]" rules of its
// component. The rules see the word's phoneme items as SAMPA text with its
// marks ("|" morph, "-" syllable, "#" word part, "," junction, "'" and '"'
// stress, ":" length) and "$" at the end; a pronunciation that cannot be
// rewritten or read back passes unchanged.
class PhonFXBase : public Base {
 public:
  static constexpr ChunkId ChunkIdPHFX = MakeChunkId("PHFX");
  // Room for the text of a pronunciation with its end marker and NUL, and
  // for the rewritten text with its NUL.
  static constexpr size_t TextBufferSize = 1024;
  static constexpr char EndMarker = '$';

  using Base::Base;
  ~PhonFXBase() override;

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

  const ComponentList& Components() const { return components_; }
  // Whether the current component has rules to apply.
  bool HasRules() const { return hasRules_; }

 private:
  // Compiles the current component's rule text into the rule engine.
  void Apply(const Component* current);
  // One unit rebuilt into out_: its records, then the rewritten DATA or the
  // old one.
  int RewriteUnit(UnitReader& unit);
  // The new items of one pronunciation in items_; false when the old DATA
  // stays (too long, nothing changed, or the result is no pronunciation).
  bool RewritePronunciation(const uint8_t* data, uint32_t length);
  // Runs the rules at every position of text_ into result_.
  void ScanText();

  ComponentList components_{ChunkIdPHFX, [this](const Component* current) { Apply(current); }};
  RuleEngine rules_;
  bool hasRules_ = false;
  // Buffers of one call, kept for the next.
  Stream out_;
  UnitWriter unit_;
  std::vector<uint16_t> items_;
  std::string text_;
  std::string result_;
};

}  // namespace snv
