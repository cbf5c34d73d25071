#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/framework/Uuid.h"
#include "engine/text/LexiconLookup.h"
#include "engine/text/ParserData.h"
#include "engine/text/WordPhonemes.h"

// The parser's components, one per "PARS" chunk, keyed by UUID, one of them
// current. Each holds its data and the scratch areas of its analyses. The
// list does what ComponentList does for the modules with one DATA each:
// the module's chunk and voice operations delegate to it.

namespace snv {

class Base;
class ChunkNode;

struct ParserComponent {
  explicit ParserComponent(const Uuid& uuid) : data(uuid), lookup(data), phonemes(data) {}

  ParserData data;
  LexiconLookup lookup;
  WordPhonemes phonemes;
};

class ParserComponents {
 public:
  // Called whenever another component (or none) becomes current.
  using ApplyHook = std::function<void(ParserComponent* current)>;

  explicit ParserComponents(ApplyHook apply) : apply_(std::move(apply)) {}

  // A "PARS" chunk: a known UUID makes its component current again (1);
  // otherwise a new component is made current and loaded (its result). A
  // chunk without "UUID" or "VERS", or with an "IVER" other than "1000", is
  // refused (0). Other chunks go to module.PassChunk.
  int LoadChunk(Base& module, ChunkNode* chunk);
  int Activate(Base& module, const Uuid& uuid);
  int SelectVoice(Base& module, const CatalogueEntry& entry);
  // Drops the current component when it is the entry's; the one after it
  // becomes current.
  int ReleaseVoice(Base& module, const CatalogueEntry& entry);
  int QueryVoice(Base& module, const CatalogueEntry& entry);

  ParserComponent* Current() { return current_ < items_.size() ? items_[current_].get() : nullptr; }
  const ParserComponent* Current() const { return current_ < items_.size() ? items_[current_].get() : nullptr; }
  size_t Count() const { return items_.size(); }

 private:
  static constexpr size_t NoCurrent = static_cast<size_t>(-1);

  size_t IndexOf(const Uuid& uuid) const;
  void SetCurrent(size_t index);

  ApplyHook apply_;
  std::vector<std::unique_ptr<ParserComponent>> items_;
  size_t current_ = NoCurrent;
};

}  // namespace snv
