/*
 * Reads component chunks into memory and keeps them in a list keyed by UUID, with at most one
 * current. Take looks the UUID up first, reads the rest of the chunk only when it is new, and ends
 * in SetCurrent. The apply hook runs only there, so loading, activating, selecting and releasing
 * all reach the module the same way. Requests the list cannot answer itself go on through the
 * module.
 */
#include "engine/fonts/Component.h"

#include <cstring>
#include <new>

#include "engine/framework/Base.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Status.h"

namespace snv {

bool InterfaceVersionAccepted(const ChunkNode* iver) {
  if (iver == nullptr) return true;
  const Stream& data = iver->Data();
  // Only the first four bytes count: "1000" followed by more passes, while "100" is too short and
  // fails.
  return data.Length() >= 4 && std::memcmp(data.Data(), AcceptedInterfaceVersion, 4) == 0;
}

int ReadComponentUuid(ChunkNode& chunk, Uuid& uuid) {
  ChunkNode* leaf = chunk.FindChild(ChunkIdUUID);
  if (leaf == nullptr || leaf->IsContainer() || leaf->Data().Length() < 16) {
    lastStatus = StatusBadData;
    return 0;
  }
  uuid = Uuid::FromBytes(leaf->Data().Data());
  return 1;
}

int ReadComponent(ChunkNode& chunk, Component& out) {
  if (!ReadComponentUuid(chunk, out.uuid)) return 0;
  const ChunkNode* iver = chunk.FindChild(ChunkIdIVER);
  const ChunkNode* vers = chunk.FindChild(ChunkIdVERS);
  const ChunkNode* name = chunk.FindChild(ChunkIdNAME);
  const ChunkNode* data = chunk.FindChild(ChunkIdDATA);
  // An empty "DATA" gives a component without data, which is not taken.
  if (vers == nullptr || name == nullptr || data == nullptr || data->Data().Length() == 0 ||
      !InterfaceVersionAccepted(iver)) {
    lastStatus = StatusBadData;
    return 0;
  }
  out.version = LeafText(*vers).substr(0, 4);
  out.name = LeafText(*name);
  const uint8_t* bytes = data->Data().Data();
  try {
    out.data.assign(bytes, bytes + (bytes != nullptr ? data->Data().Length() : 0));
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  return 1;
}

ComponentList::ComponentList(ChunkId id, ApplyHook apply, AfterRelease afterRelease, Insertion insertion)
    : id_(id), apply_(std::move(apply)), afterRelease_(afterRelease), insertion_(insertion) {}

size_t ComponentList::IndexOf(const Uuid& uuid) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->uuid == uuid) return i;
  return NoCurrent;
}

const Component* ComponentList::Current() const {
  // NoCurrent is the largest size_t, so this one bounds test also covers having no current
  // component.
  return current_ < items_.size() ? items_[current_].get() : nullptr;
}

const Component* ComponentList::Find(const Uuid& uuid) const {
  size_t index = IndexOf(uuid);
  return index == NoCurrent ? nullptr : items_[index].get();
}

void ComponentList::SetCurrent(size_t index) {
  current_ = index;
  // Runs even when the index is unchanged, and after current_ is set, so the hook already sees the
  // new state.
  if (apply_) apply_(Current());
}

bool ComponentList::MakeCurrent(const Uuid& uuid) {
  size_t index = IndexOf(uuid);
  if (index == NoCurrent) return false;
  SetCurrent(index);
  return true;
}

int ComponentList::Take(ChunkNode& chunk) {
  Uuid uuid;
  if (!ReadComponentUuid(chunk, uuid)) return 0;
  if (MakeCurrent(uuid)) return 1;
  auto component = std::make_unique<Component>();
  // Read completely before it is inserted, so a bad chunk leaves the list and the current
  // component as they were.
  if (!ReadComponent(chunk, *component)) return 0;
  // With [A, B] and A current, BeforeCurrent gives [C, A, B] with C current.
  size_t at = insertion_ == Insertion::BeforeCurrent && current_ < items_.size() ? current_ : items_.size();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(component));
  SetCurrent(at);
  return 1;
}

int ComponentList::LoadChunk(Base& module, ChunkNode* chunk) {
  if (chunk == nullptr) return 0;
  if (chunk->Id() != id_) return module.PassChunk(chunk);
  return Take(*chunk);
}

int ComponentList::Activate(Base& module, const Uuid& uuid) {
  if (MakeCurrent(uuid)) return 1;
  return module.PassActivate(uuid);
}

int ComponentList::SelectVoice(Base& module, const CatalogueEntry& entry) {
  if (MakeCurrent(entry.uuid)) return 1;
  // The qualified name bypasses the module's override, which delegates to this list and would call
  // straight back here.
  return module.Base::SelectVoice(entry);
}

int ComponentList::ReleaseVoice(Base& module, const CatalogueEntry& entry) {
  const Component* current = Current();
  if (current == nullptr || current->uuid != entry.uuid) return module.Base::ReleaseVoice(entry);
  size_t released = current_;
  // The component is freed before the hook runs, so a hook must not use the pointer it was given
  // earlier.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(released));
  bool next = afterRelease_ == AfterRelease::NextCurrent && !items_.empty();
  // After the erase the same index names the component that followed. Releasing index 2 of 3
  // leaves two, and 2 % 2 wraps to 0.
  SetCurrent(next ? released % items_.size() : NoCurrent);
  return 1;
}

int ComponentList::QueryVoice(Base& module, const CatalogueEntry& entry) {
  size_t index = IndexOf(entry.uuid);
  if (index == NoCurrent) return module.Base::QueryVoice(entry);
  return index == current_ ? 3 : 2;
}

int ComponentList::UnloadAll() {
  items_.clear();
  if (current_ != NoCurrent) SetCurrent(NoCurrent);
  return 1;
}

}  // namespace snv
