/*
 * Keeps the parser data components in a list, with one index marking the current one. Each
 * operation looks the UUID up first and hands what the list does not own to the module's handling.
 * SetCurrent alone changes the index, so the hook, when set, learns of each change after it is
 * made.
 */
#include "engine/text/ParserComponents.h"

#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Base.h"
#include "engine/framework/Status.h"

namespace snv {

size_t ParserComponents::IndexOf(const Uuid& uuid) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->data.Id() == uuid) return i;
  return NoCurrent;
}

void ParserComponents::SetCurrent(size_t index) {
  current_ = index;
  if (apply_) apply_(Current());
}

int ParserComponents::LoadChunk(Base& module, ChunkNode* chunk) {
  if (chunk == nullptr) return 0;
  if (chunk->Id() != pars::ChunkIdPARS) return module.PassChunk(chunk);
  Uuid uuid;
  if (!ReadComponentUuid(*chunk, uuid)) return 0;
  if (chunk->FindChild(ChunkIdVERS) == nullptr) {
    lastStatus = StatusBadData;
    return 0;
  }
  // A known UUID is only made current again: its data is not loaded a second time from this chunk.
  const size_t known = IndexOf(uuid);
  if (known != NoCurrent) {
    SetCurrent(known);
    return 1;
  }
  // As the rule sets: a component of another interface version is refused.
  if (!InterfaceVersionAccepted(chunk->FindChild(ChunkIdIVER))) {
    lastStatus = StatusBadData;
    return 0;
  }
  try {
    items_.push_back(std::make_unique<ParserComponent>(uuid));
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  // The new component stays listed and becomes current even when Load returns 0; its Ready then
  // answers false.
  const int loaded = items_.back()->data.Load(*chunk);
  SetCurrent(items_.size() - 1);
  return loaded;
}

int ParserComponents::Activate(Base& module, const Uuid& uuid) {
  const size_t index = IndexOf(uuid);
  if (index == NoCurrent) return module.PassActivate(uuid);
  SetCurrent(index);
  return 1;
}

int ParserComponents::SelectVoice(Base& module, const CatalogueEntry& entry) {
  const size_t index = IndexOf(entry.uuid);
  if (index == NoCurrent) return module.Base::SelectVoice(entry);
  SetCurrent(index);
  return 1;
}

int ParserComponents::ReleaseVoice(Base& module, const CatalogueEntry& entry) {
  const ParserComponent* current = Current();
  if (current == nullptr || current->data.Id() != entry.uuid) return module.Base::ReleaseVoice(entry);
  const size_t released = current_;
  // After the erase the same index names the component that followed. The modulo wraps past the
  // end: releasing index 2 of three leaves two, and 2 % 2 selects index 0.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(released));
  SetCurrent(items_.empty() ? NoCurrent : released % items_.size());
  return 1;
}

int ParserComponents::QueryVoice(Base& module, const CatalogueEntry& entry) {
  const size_t index = IndexOf(entry.uuid);
  if (index == NoCurrent) return module.Base::QueryVoice(entry);
  return index == current_ ? 3 : 2;
}

}  // namespace snv
