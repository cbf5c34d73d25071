#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/framework/Uuid.h"

// The component chunk convention shared by the modules: a container chunk
// with the module's id holding "UUID" (16 bytes), "VERS" (four digits),
// "NAME" (text), optionally "IVER" (interface version, only "1000" is
// accepted) and "DATA" (the module's payload).

namespace snv {

class Base;
class ChunkNode;

inline constexpr ChunkId ChunkIdUUID = MakeChunkId("UUID");
inline constexpr ChunkId ChunkIdVERS = MakeChunkId("VERS");
inline constexpr ChunkId ChunkIdNAME = MakeChunkId("NAME");
inline constexpr ChunkId ChunkIdIVER = MakeChunkId("IVER");
inline constexpr ChunkId ChunkIdDATA = MakeChunkId("DATA");
inline constexpr char AcceptedInterfaceVersion[] = "1000";

// A module's copy of one component.
struct Component {
  Uuid uuid;
  std::string version;        // the four characters of "VERS"
  std::string name;           // "NAME" up to its first NUL
  std::vector<uint8_t> data;  // the "DATA" payload
};

// Whether the chunk's optional "IVER" accepts it: absent, or "1000".
bool InterfaceVersionAccepted(const ChunkNode* iver);

// The identity from the chunk's "UUID" child; 0 when there is none or it is
// shorter than 16 bytes.
int ReadComponentUuid(ChunkNode& chunk, Uuid& uuid);
// The whole component; 0 when "UUID", "VERS", "NAME" or "DATA" is missing,
// "DATA" is empty, or "IVER" is present and not "1000".
int ReadComponent(ChunkNode& chunk, Component& out);

// A module's loaded components, keyed by UUID, one of them current. It gives
// a module the chunk and voice operations of the chain; the module's own
// overrides delegate to it, e.g.
//   int LoadChunk(ChunkNode* c) override { return components_.LoadChunk(*this, c); }
class ComponentList {
 public:
  // Called whenever the current component changes: with the new current
  // component, or with nullptr when none is current any more. This is where
  // a module applies its data.
  using ApplyHook = std::function<void(const Component* current)>;

  // What becomes current when the current component is released: nothing,
  // or the one after it (the list read as a ring; nothing once it is empty).
  enum class AfterRelease { NoneCurrent, NextCurrent };
  // Where a new component goes: after all others, or just before the
  // current one (so that the one current before it comes next).
  enum class Insertion { AtEnd, BeforeCurrent };

  explicit ComponentList(ChunkId id, ApplyHook apply = {}, AfterRelease afterRelease = AfterRelease::NoneCurrent,
                         Insertion insertion = Insertion::AtEnd);

  ChunkId Id() const { return id_; }
  void SetApplyHook(ApplyHook apply) { apply_ = std::move(apply); }

  // A chunk with this list's id is taken (re-used when its UUID is held, else
  // read and added) and made current: 1, or 0 when it is not acceptable.
  // Any other chunk goes to module.PassChunk.
  int LoadChunk(Base& module, ChunkNode* chunk);
  // The held component becomes current: 1; otherwise module.PassActivate.
  int Activate(Base& module, const Uuid& uuid);
  // The entry's component, when held, becomes current: 1; otherwise the
  // module's next is asked.
  int SelectVoice(Base& module, const CatalogueEntry& entry);
  // Drops the entry's component when it is the current one (what becomes
  // current then is the list's AfterRelease): 1; otherwise the module's next
  // is asked.
  int ReleaseVoice(Base& module, const CatalogueEntry& entry);
  // 2 when the entry's component is held, 3 when it is also current;
  // otherwise the module's next is asked.
  int QueryVoice(Base& module, const CatalogueEntry& entry);
  // Drops every component; returns 1.
  int UnloadAll();

  // Without the chain: take a chunk of this list's id; 1 when taken.
  int Take(ChunkNode& chunk);
  bool MakeCurrent(const Uuid& uuid);

  const Component* Current() const;
  const Component* Find(const Uuid& uuid) const;
  size_t Count() const { return items_.size(); }

 private:
  static constexpr size_t NoCurrent = static_cast<size_t>(-1);

  size_t IndexOf(const Uuid& uuid) const;
  void SetCurrent(size_t index);

  ChunkId id_;
  ApplyHook apply_;
  AfterRelease afterRelease_;
  Insertion insertion_;
  std::vector<std::unique_ptr<Component>> items_;
  size_t current_ = NoCurrent;
};

}  // namespace snv
