#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/framework/Stream.h"

// One chunk of a container file: a four-character id and either a leaf's
// bytes (data) or child chunks in file order. A node owns its data and its
// children; freeing it frees its subtree.

namespace snv {

// The id of a node created without one: four spaces.
inline constexpr ChunkId BlankChunkId = MakeChunkId("    ");
// FindChild with this id returns the first child whatever its id.
inline constexpr ChunkId AnyChunkId = 0;

// A chunk id with a zero byte is damage: no writer makes one.
constexpr bool ChunkIdHasZeroByte(ChunkId id) {
  return (id & 0xFF) == 0 || (id & 0xFF00) == 0 || (id & 0xFF0000) == 0 || (id & 0xFF000000) == 0;
}

class ChunkNode {
 public:
  explicit ChunkNode(ChunkId id = BlankChunkId, bool container = false);
  ChunkNode(const ChunkNode&) = delete;
  ChunkNode& operator=(const ChunkNode&) = delete;

  ChunkId Id() const { return id_; }
  void SetId(ChunkId id) { id_ = id; }

  // A container holds children; a leaf holds data. A container without
  // children stays a container (it is written with bit 31 set).
  bool IsContainer() const { return container_; }
  void SetContainer(bool container) { container_ = container; }

  // The leaf's payload.
  Stream& Data() { return data_; }
  const Stream& Data() const { return data_; }
  // Replaces the payload by a copy of n bytes; position 0. False without memory.
  bool SetData(const void* bytes, uint32_t n);

  bool Loaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }

  // The children in order.
  size_t ChildCount() const { return children_.size(); }
  ChunkNode* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  ChunkNode* FirstChild() const { return Child(0); }

  // The first child with this id (AnyChunkId: the first child); the cursor
  // moves to it. Without a match none, and the cursor is back at the first child.
  ChunkNode* FindChild(ChunkId id);
  // The next child with this id after the cursor (from the first child when
  // there is none), without wrapping; the cursor moves to it.
  ChunkNode* FindNextChild(ChunkId id);
  // Appends a new empty child with this id, turning this node into a container.
  ChunkNode* AddChild(ChunkId id, bool container = false);
  // Appends a child made elsewhere.
  ChunkNode* AdoptChild(std::unique_ptr<ChunkNode> child);

  // Bytes left over after the last child of a container (1-7 in a damaged
  // file). The reader skips them; they are kept only so that a tool can
  // write the file back as it was.
  const std::string& StrayBytes() const { return stray_; }
  void SetStrayBytes(std::string bytes) { stray_ = std::move(bytes); }

  // The payload length as written: a leaf's data length, or the sum over the
  // children of their length + 8 (plus stray bytes when counted). Wider than
  // 32 bits so that an oversized tree is detected rather than wrapped.
  uint64_t PayloadLength(bool withStray = false) const;

 private:
  static constexpr size_t NoCursor = static_cast<size_t>(-1);

  ChunkId id_;
  bool container_;
  bool loaded_ = false;
  Stream data_{0, Stream::DefaultGrowth};
  std::vector<std::unique_ptr<ChunkNode>> children_;
  size_t cursor_ = NoCursor;
  std::string stray_;
};

// A leaf's payload as text: up to its first NUL, or all of it.
std::string LeafText(const ChunkNode& leaf);

}  // namespace snv
